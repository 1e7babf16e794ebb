#include <common/MappedFile.h>

MappedFile::MappedFile(const WCHAR* path)
{
    m_file = CreateFileForMappingW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_file == INVALID_HANDLE_VALUE)
        return;
    // An empty file has nothing to map, yet is read whole.
    if (GetFileSize(m_file, nullptr) == 0) {
        m_whole = true;
        return;
    }
    m_mapping = CreateFileMappingW(m_file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!m_mapping)
        return;
    m_view = static_cast<const uint8_t*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
    if (m_view) {
        m_size = GetFileSize(m_file, nullptr);
        m_whole = true;
    }
}

MappedFile::~MappedFile()
{
    if (m_view)
        UnmapViewOfFile(m_view);
    if (m_mapping)
        CloseHandle(m_mapping);
    if (m_file && m_file != INVALID_HANDLE_VALUE)
        CloseHandle(m_file);
}

bool ReadWholeFile(const WCHAR* path, std::string& out)
{
    const MappedFile file(path);
    if (!file.IsWhole())
        return false;
    out.assign(file.View(), file.View() + file.Size());
    return true;
}
