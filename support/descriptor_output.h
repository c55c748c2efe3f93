#pragma once

#include <array>
#include <iosfwd>
#include <streambuf>

// An output buffer onto a file descriptor that keeps the errno of its first
// failed write. std::ostream keeps only a failbit, and the errno of a failed
// flush is gone by the time anyone asks (a write to a tied stream may have
// flushed it long before): "No space left on device" turned into a bare
// "Input/output error".
class DescriptorOutput : public std::streambuf {
public:
    explicit DescriptorOutput(int fd) : m_Fd(fd) { setp(m_Buffer.data(), m_Buffer.data() + m_Buffer.size()); }
    ~DescriptorOutput() override;
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    // The errno of the first write that failed, or 0.
    int Error() const { return m_Error; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Writes out what the buffer holds; false once a write has failed.
    bool Drain();

    int m_Fd;
    int m_Error = 0;
    std::array<char, 4096> m_Buffer{};
};

// The errno of the first failed write of stream when it writes through a
// DescriptorOutput; 0 otherwise.
int StreamWriteError(const std::ostream& stream);
