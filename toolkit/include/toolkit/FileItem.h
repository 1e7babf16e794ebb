// A row of the file browser: a folder on one line, a file with its size and creation time on a
// second; a picture file shows a thumbnail of itself, anything else the shell's small icon. The
// icon is made on the row's first paint and kept while the row lives.
#pragma once

#include "toolkit/ListItem.h"

#include <cstdint>
#include <optional>
#include <string>

class FileBrowserList;

class FileItem : public ListItem {
public:
    FileItem(FileBrowserList* list, const WIN32_FIND_DATAW& entry);
    ~FileItem() override;

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    int Height() override;
    // Asks the list to open the row, as the list's own command.
    void Activate() override;
    // A double tap opens the row; a single tap only selects it.
    void OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys) override;
    void ContextMenu(POINT screen) override;

    const std::u16string& Name() const { return m_name; }
    bool IsFolder() const { return (m_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    HICON Icon() const { return m_icon; }
    int IconSize() const { return m_iconSize; }

private:
    void MakeIcon();

    FileBrowserList* m_list { nullptr };
    std::u16string m_name;
    uint32_t m_attributes { 0 };
    FILETIME m_created {};
    uint64_t m_size { 0 };
    int m_iconSize { 0 };
    HICON m_icon { nullptr };
};

// Whether a file name looks like a picture the thumbnailer can read.
bool IsPictureFileName(const std::u16string& name);

// Where a picture of `width` x `height` is drawn so that it covers a square of `edge` pixels,
// centred, the overhang cut off. None when the picture has no size, or when covering the square
// would ask for a thumbnail far larger than the square (a strip-shaped picture): such a picture
// gets the shell's icon rather than a huge scaled copy.
std::optional<RECT> ThumbnailPlacement(uint64_t width, uint64_t height, int edge);

// A square icon of `edge` pixels showing the picture file, or none when it cannot be read.
HICON MakeThumbnailIcon(const std::u16string& path, int edge);
