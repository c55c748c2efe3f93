// Build step: turns the program's PNG pictures into raw pixel files for the
// resource system, so that start-up reads pixels instead of loading Qt's
// image-format plugins and decoding PNG.
//
//   quillo_picture_packer <in.png> <out.px> [<in.png> <out.px> ...]
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

#include <cstdio>

#include "ui/packed_picture.h"

int main(int argc, char* argv[]) {
    if (argc < 3 || (argc - 1) % 2 != 0) {
        std::fputs("usage: quillo_picture_packer <in.png> <out.px> [...]\n", stderr);
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString in = QString::fromLocal8Bit(argv[i]);
        const QString out = QString::fromLocal8Bit(argv[i + 1]);
        QImageReader reader(in);
        const QImage image = reader.read();
        if (image.isNull()) {
            std::fprintf(stderr, "quillo_picture_packer: cannot read %s: %s\n", argv[i],
                         qPrintable(reader.errorString()));
            return 1;
        }
        QDir().mkpath(QFileInfo(out).absolutePath());
        QSaveFile file(out);
        if (!file.open(QIODevice::WriteOnly) || file.write(PackPicture(image)) < 0 || !file.commit()) {
            std::fprintf(stderr, "quillo_picture_packer: cannot write %s: %s\n", argv[i + 1],
                         qPrintable(file.errorString()));
            return 1;
        }
    }
    return 0;
}
