#pragma once

// Owns one open file descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_Fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_Fd(other.m_Fd) { other.m_Fd = -1; }
    FileDescriptor& operator=(FileDescriptor&&) = delete;

    int Get() const { return m_Fd; }
    // 0, or -1 with errno set; closing twice does nothing.
    int Close();

private:
    int m_Fd;
};
