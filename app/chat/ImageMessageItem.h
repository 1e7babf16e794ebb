// A picture message: a thumbnail as wide as the bubble and at most an inch high, its caption
// centred below, or the tappable words "image message" when thumbnails are off or pictures cannot
// be decoded. The decoded thumbnail is dropped five seconds after it was made, so a long history
// of pictures keeps only what was painted lately; the next paint decodes it again.
#pragma once

#include "MessageItem.h"

#include <toolkit/Timer.h>

#include <common/ComPointer.h>

#include <string>
#include <vector>

struct IImage;

class ImageMessageItem : public MessageItem, public Timer {
public:
    static constexpr UINT kThumbnailLife = 5000;

    ImageMessageItem(MessageView* view, MessageHandle message);
    ~ImageMessageItem() override;

    // An advertisement opens its link; any other picture opens in the phone's viewer.
    void Activate() override;
    void ContextMenu(POINT screen) override;
    int DrawContent(bool draw, HDC dc, const RECT& rect, const std::u16string& text) override;
    void Refresh() override;
    void OnTimer() override;

    // Decodes the thumbnail at the size that fits the view; false, with none kept, when
    // thumbnails are not shown or the picture does not decode.
    bool DecodeThumbnail();
    // The size a picture of `width` x `height` is shown at within the limits (0 x 0: not at all).
    static SIZE FitThumbnail(int width, int height, int maxWidth, int maxHeight);
    // Writes the picture as "image.<ext>" in the program's picture folder and opens it in the
    // phone's viewer; a beep when it cannot.
    void SaveToFile();
    // Asks for a name and a format and writes the picture there, re-encoded when another format
    // than JPEG was chosen.
    void SaveAs();
    enum class SaveResult { Saved, ReformatFailed, WriteFailed };
    // Writes the picture to `path` in the format of filter `index` (1 the bytes as they are, then
    // the extra formats this phone can encode, the name's extension changed to theirs).
    // `written` receives the path written.
    SaveResult WriteAs(std::u16string path, int index, std::u16string* written = nullptr);

    bool HasThumbnail() const { return static_cast<bool>(m_thumbnail); }
    SIZE ThumbnailSize() const { return SIZE { m_thumbnailWidth, m_thumbnailHeight }; }
    bool ShowsThumbnails() const;
    // The MIME types offered beside JPEG by "save as", in the order of the filter.
    static std::vector<std::u16string> ExtraSaveFormats();

protected:
    bool HasContent() const override { return true; }
    SharedMenuIds MenuIds() const override { return { 3, 4, 5, 6, 7 }; }

private:
    void DropThumbnail();

    int m_thumbnailWidth { 0 };
    int m_thumbnailHeight { 0 };
    ComPointer<IImage> m_thumbnail;
    bool m_showThumbnails { true };
    int m_measuredThumbnailHeight { -1 };
    int32_t m_bodyLength { 0 };
};
