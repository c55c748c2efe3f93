// What every command is held against: a Qt Core program that makes its
// application object and ends.
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    return 0;
}
