/*
 * Collects stream output in a fixed buffer and writes it out through Drain when the buffer fills,
 * on a flush and at destruction. The first error is kept and stops all later writes.
 */
#include "support/descriptor_output.h"

#include <unistd.h>

#include <cerrno>
#include <ostream>

// The descriptor stays open; closing it is left to its owner.
DescriptorOutput::~DescriptorOutput() { Drain(); }

bool DescriptorOutput::Drain() {
    const char* next = pbase();
    while (m_Error == 0 && next < pptr()) {
        const ssize_t written = write(m_Fd, next, static_cast<std::size_t>(pptr() - next));
        if (written > 0) {
            // A write may take only part; the loop sends the rest, and EINTR simply tries again.
            next += written;
        } else if (written < 0 && errno != EINTR) {
            m_Error = errno;
        } else if (written == 0) {
            m_Error = EIO;
        }
    }
    // What could not be written is dropped: the stream has failed anyway.
    setp(m_Buffer.data(), m_Buffer.data() + m_Buffer.size());
    return m_Error == 0;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int DescriptorOutput::sync() { return Drain() ? 0 : -1; }

// Does not flush, so bytes still buffered are not covered.
int StreamWriteError(const std::ostream& stream) {
    const auto* output = dynamic_cast<const DescriptorOutput*>(stream.rdbuf());
    return output != nullptr ? output->Error() : 0;
}
