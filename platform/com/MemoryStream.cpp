#include "com/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace platform::com {

namespace {

// Streams are kept below this size so that 32-bit lengths stay meaningful.
constexpr uint64_t max_stream = 1ull << 31;

}

STDMETHODIMP MemoryStream::QueryInterface(REFIID iid, void** out)
{
    return query(iid, out,
                 { { &IID_IUnknown, static_cast<IUnknown*>(this) },
                   { &IID_ISequentialStream, static_cast<ISequentialStream*>(this) },
                   { &IID_IStream, static_cast<IStream*>(this) } });
}

STDMETHODIMP MemoryStream::Read(void* buffer, ULONG size, ULONG* read)
{
    if (!buffer && size)
        return STG_E_INVALIDPOINTER;
    uint64_t available = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
    ULONG n = static_cast<ULONG>(std::min<uint64_t>(size, available));
    if (n)
        std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    if (read)
        *read = n;
    return n == size ? S_OK : S_FALSE;
}

STDMETHODIMP MemoryStream::Write(const void* buffer, ULONG size, ULONG* written)
{
    if (!buffer && size)
        return STG_E_INVALIDPOINTER;
    if (m_position + size > max_stream)
        return STG_E_MEDIUMFULL;
    if (m_position + size > m_bytes.size())
        m_bytes.resize(static_cast<size_t>(m_position + size));
    if (size)
        std::memcpy(m_bytes.data() + m_position, buffer, size);
    m_position += size;
    if (written)
        *written = size;
    return S_OK;
}

STDMETHODIMP MemoryStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position)
{
    int64_t base = 0;
    switch (origin) {
    case STREAM_SEEK_SET:
        base = 0;
        break;
    case STREAM_SEEK_CUR:
        base = static_cast<int64_t>(m_position);
        break;
    case STREAM_SEEK_END:
        base = static_cast<int64_t>(m_bytes.size());
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    int64_t target = base + move.QuadPart;
    if (target < 0)
        return STG_E_INVALIDFUNCTION;
    m_position = static_cast<uint64_t>(target);
    if (position)
        position->QuadPart = m_position;
    return S_OK;
}

STDMETHODIMP MemoryStream::SetSize(ULARGE_INTEGER size)
{
    if (size.QuadPart > max_stream)
        return STG_E_MEDIUMFULL;
    m_bytes.resize(static_cast<size_t>(size.QuadPart));
    return S_OK;
}

STDMETHODIMP MemoryStream::CopyTo(IStream* to, ULARGE_INTEGER size, ULARGE_INTEGER* read, ULARGE_INTEGER* written)
{
    if (!to)
        return STG_E_INVALIDPOINTER;
    uint64_t available = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
    ULONG n = static_cast<ULONG>(std::min<uint64_t>({ size.QuadPart, available, max_stream }));
    ULONG done = 0;
    HRESULT hr = to->Write(m_bytes.data() + m_position, n, &done);
    m_position += n;
    if (read)
        read->QuadPart = n;
    if (written)
        written->QuadPart = done;
    return hr;
}

STDMETHODIMP MemoryStream::Stat(STATSTG* stat, DWORD)
{
    if (!stat)
        return STG_E_INVALIDPOINTER;
    *stat = STATSTG {};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = m_bytes.size();
    return S_OK;
}

STDMETHODIMP MemoryStream::Clone(IStream** copy)
{
    if (!copy)
        return STG_E_INVALIDPOINTER;
    auto* clone = new MemoryStream(m_bytes);
    clone->m_position = m_position;
    *copy = clone;
    return S_OK;
}

bool ReadAll(IStream* stream, std::vector<uint8_t>& out)
{
    out.clear();
    uint8_t chunk[65536];
    for (;;) {
        ULONG n = 0;
        HRESULT hr = stream->Read(chunk, sizeof(chunk), &n);
        if (FAILED(hr))
            return false;
        out.insert(out.end(), chunk, chunk + n);
        if (out.size() > max_stream)
            return false;
        if (n < sizeof(chunk))
            return true;
    }
}

}
