// A message as a row of the chat: a speech bubble with the sender's name and the message's state
// (its time, or that it is on its way, arriving or failed) on a header line above the content.
// Consecutive rows of one sender join into one bubble. The row keeps its own reference to the
// message and redraws whenever the message changes.
#pragma once

#include <toolkit/KeptPicture.h>
#include <toolkit/ListItem.h>

#include <api/Messages.h>
#include <api/OwnedHandle.h>
#include <api/OwnedSubscription.h>

#include <cstdint>
#include <memory>
#include <string>

class ContactMenu;
class MessageView;
class RichText;

// The message's record; the body is followed by a zero byte.
MessageData MessageRecord(MessageHandle message);
// The body as bytes (a negative length: up to its zero byte).
std::string MessageBodyText(const MessageData& data);
// What the chat calls a contact: the user's name for it, its nickname, else its user name.
std::u16string ContactName(ContactHandle contact);
// The user's name for a contact, else its nickname; empty for none.
std::u16string ContactNickname(ContactHandle contact);

// A row's content as plain wrapped text in the small font: paints it (draw) or only measures it;
// returns the text's bottom.
int DrawMessageText(HDC dc, const RECT& area, const std::u16string& text, COLORREF colour, bool draw);

// Pixels of a progress bar `inner` wide filled when `done` of `total` arrived: never outside the
// bar, whatever a sender announced.
int ProgressFill(int inner, int64_t done, int64_t total);

class MessageItem : public ListItem {
public:
    enum class Kind { Other, Own, Advert };

    // Takes a reference of its own to the message and follows its changes.
    MessageItem(MessageView* view, MessageHandle message);

    void Draw(HDC dc, const RECT& row, bool listFocused, bool selected) override;
    // Nothing: the bubble is the row's background.
    void DrawBackground(HDC dc, const RECT& row, int index, bool listFocused, bool selected) override;
    int Height() override;
    // The hand over the part that reacts to a tap.
    void UpdateCursor(const RECT& row, int x, int y) override;
    void Activate() override;
    void OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys) override;
    void OnClick(const RECT& row, int x, int y, UINT keys) override;
    void ContextMenu(POINT screen) override;

    // Measures (draw false: returns the content's bottom + 2) or paints the content.
    virtual int DrawContent(bool draw, HDC dc, const RECT& rect, const std::u16string& text);
    // Re-reads the message after a change.
    virtual void Refresh();

    MessageHandle Message() const { return m_message.Get(); }
    const MessageData& Data() const { return m_data; }
    ContactHandle Sender() const { return m_data.sender; }
    Kind GetKind() const;
    bool IsFirstOfRun() const { return m_isFirstOfRun; }
    bool IsLastOfRun() const { return m_isLastOfRun; }
    void SetFirstOfRun(bool first);
    void SetLastOfRun(bool last);
    // The next Height measures again (the fonts changed).
    virtual void Remeasure() { m_heightWidth = -1; }
    // The fonts or the theme changed: the row measures again, a text parsed anew.
    virtual void TakeNewFonts() { Remeasure(); }

    // What the header line and the content show, as drawn.
    std::u16string StatusText() const;
    std::u16string NameText() const;
    std::u16string ContentText() const;
    // The progress bar's done and total; false when the row shows no bar.
    bool Progress(int64_t& done, int64_t& total) const;
    // The header's progress box in row coordinates (row at 0, 0 of the given width).
    static RECT ProgressBox(HDC dc, const RECT& row);
    // "12:34:56" today, "yesterday, 12:34" the day before, else the short date.
    static std::u16string FormatTime(int32_t seconds, int32_t microseconds);
    static int Margin();

protected:
    // The content rectangle of a row drawn at `row`.
    RECT ContentRect(const RECT& row) const;
    // Whether the content counts towards the row's height.
    virtual bool HasContent() const;
    bool HitsActiveArea(const RECT& row, int x, int y) const;
    MessageView* View() const { return m_view; }
    // The ids a kind of row gives the commands every message's menu may carry, apart from its own.
    struct SharedMenuIds {
        UINT sendToSelf;
        UINT sendToSelfToo;
        UINT advertLink;
        UINT jumpToTop;
        UINT jumpToBottom;
    };
    virtual SharedMenuIds MenuIds() const { return { 2, 3, 4, 5, 6 }; }
    // Whether the advertisement's link is a web address, the only kind of link that is opened.
    bool HasAdvertLink() const;
    // An advertisement's first items: sending it to oneself, and its link when it has one.
    void AppendAdvertItems(HMENU menu) const;
    // Appends the sender's contact popup (for another's line) and the two jump items; the
    // returned menu carries out the popup's commands.
    std::unique_ptr<ContactMenu> AppendSenderAndJumpItems(HMENU menu) const;
    // Carries out a shared command; false for any other.
    bool RunSharedCommand(UINT command) const;
    // Tracks the menu at the point and destroys it; the chosen command, 0 for none.
    UINT TrackMenu(HMENU menu, POINT screen) const;
    // To the user's own contact: a voice clip or a picture itself, else the text, then the
    // advertisement's link.
    void SendToSelf() const;

    RECT m_activeArea {};
    // The colour the content lies on in the paint under way; CLR_INVALID where it lies on more
    // than one (a progress bar in its corner).
    COLORREF m_contentBackground { CLR_INVALID };

private:
    void DrawBubble(HDC dc, const RECT& row, bool highlighted) const;
    void DrawProgress(HDC dc, const RECT& row, COLORREF colour) const;
    void DrawAvatar(HDC dc, const RECT& row) const;
    // The state of the service the conversation runs on, and its name for the user.
    int32_t ServiceState(std::u16string* ownName) const;

    MessageView* m_view { nullptr };
    bool m_isFirstOfRun { true };
    bool m_isLastOfRun { true };
    bool m_isOwn { false };
    bool m_isAdvert { false };
    OwnedMessage m_message;
    MessageData m_data {};
    OwnedSubscription m_subscription;
    int m_heightWidth { -1 }; // the width the cached height was measured at
    int m_height { 0 };
};

// The colour of a message's own text in a bubble of that kind.
COLORREF MessageTextColour(MessageItem::Kind kind);

// A text message: its body as rich text, whose links and group names react to a tap.
class TextMessageItem : public MessageItem {
public:
    TextMessageItem(MessageView* view, MessageHandle message);
    ~TextMessageItem() override;

    // A double tap on another member's line in a group opens a private chat with the member.
    void OnStylusDown(const RECT& row, bool doubleTap, int x, int y, UINT keys) override;
    // The hand over a link or a group name.
    void UpdateCursor(const RECT& row, int x, int y) override;
    void OnClick(const RECT& row, int x, int y, UINT keys) override;
    int DrawContent(bool draw, HDC dc, const RECT& rect, const std::u16string& text) override;
    void Refresh() override;
    void Remeasure() override;
    void TakeNewFonts() override;
    // A row no longer painted lets its words go with its picture: a long chat keeps only its
    // messages and each row's height.
    void ForgetPicture() override;

    // The words, made again when the row had let them go.
    const RichText& Text() const;
    bool HoldsWords() const { return m_text != nullptr; }

protected:
    bool HasContent() const override;

private:
    // The words laid out for the width (again when it changed or they were let go); their height.
    int LayoutFor(int width);
    // The height at the width, from the one measured before when the width is the same.
    int MeasureFor(int width);
    // Copies the text as drawn before onto the one colour it lies on; false when it has to be
    // drawn in place.
    bool CopyKeptText(HDC dc, const RECT& rect, int height, COLORREF colour);
    // The body changed or the fonts did: the words and the height are made anew when wanted.
    void ForgetText();

    mutable std::unique_ptr<RichText> m_text;
    bool m_hasContent { false };
    int32_t m_bodyLength { 0 };
    int m_layoutWidth { -1 }; // the width m_text is laid out at
    int m_measuredWidth { -1 };
    int m_layoutHeight { 0 };
    // The text drawn once and copied to later paints, and the colours it was drawn in.
    KeptPicture m_picture;
    COLORREF m_pictureColours[4] {};
};

// A voice clip: "audio message" in the link font, the part of the row a tap reaches.
class AudioMessageItem : public MessageItem {
public:
    using MessageItem::MessageItem;

    // Queues the clip with the new-message notifier, which plays it once the audio is free.
    void Activate() override;
    int DrawContent(bool draw, HDC dc, const RECT& rect, const std::u16string& text) override;
};
