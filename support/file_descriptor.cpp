/*
 * Closes the owned descriptor once, clearing the member before the call.
 */
#include "support/file_descriptor.h"

#include <unistd.h>

FileDescriptor::~FileDescriptor() { Close(); }

int FileDescriptor::Close() {
    const int fd = m_Fd;
    m_Fd = -1;
    return fd < 0 ? 0 : close(fd);
}
