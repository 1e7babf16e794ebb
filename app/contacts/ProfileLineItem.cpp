#include "contacts/ProfileLineItem.h"

#include "chat/RichText.h"
#include <language/Phrase.h>

#include <toolkit/ListControl.h>
#include <toolkit/ThemeManager.h>

#include <api/Api.h>
#include <api/Names.h>

#include <array>
#include <string_view>

namespace {

enum : UINT { kMenuDelete = 1, kMenuCopy = 2, kMenuLink = 3 };

// The link item reads back at most this many characters.
constexpr int kMaxLinkLength = 2048;

}

ProfileLineItem::ProfileLineItem(ListControl* owner, std::u16string text, bool deletable)
    : m_owner(owner)
    , m_deletable(deletable)
    , m_text(std::move(text))
{
}

void ProfileLineItem::Draw(HDC dc, const RECT& row, bool, bool)
{
    GetThemeManager()->CurrentTheme()->DrawCenteredText(dc, row, m_text.c_str());
}

void ProfileLineItem::DrawBackground(HDC dc, const RECT& row, int, bool listFocused, bool selected)
{
    GetThemeManager()->CurrentTheme()->DrawItemBackground(dc, row, selected, listFocused);
}

int ProfileLineItem::Height()
{
    return ItemHeightForLines(1);
}

std::u16string ProfileLineItem::LinkOf(const std::u16string& text)
{
    // Only these exact, case-sensitive beginnings make a link; the bare host names get their scheme.
    struct Prefix {
        std::u16string_view start, scheme;
    };
    static constexpr std::array<Prefix, 5> kPrefixes { { { u"www.", u"http://" },
                                                         { u"ftp.", u"ftp://" },
                                                         { u"http://", u"" },
                                                         { u"https://", u"" },
                                                         { u"ftp://", u"" } } };
    const std::u16string_view view(text);
    for (const Prefix& prefix : kPrefixes) {
        if (view.substr(0, prefix.start.size()) == prefix.start)
            return std::u16string(prefix.scheme) + text;
    }
    return {};
}

void ProfileLineItem::ContextMenu(POINT screen)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    const std::u16string link = LinkOf(m_text);
    if (!link.empty())
        AppendMenuW(menu, MF_STRING, kMenuLink, link.c_str());
    AppendMenuW(menu, MF_STRING, kMenuCopy, Phrase("clipboard copy").c_str());
    if (m_deletable)
        AppendMenuW(menu, MF_STRING, kMenuDelete, Phrase("delete").c_str());
    HWND mainWindow = static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow));
    const UINT choice = static_cast<UINT>(
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, mainWindow, nullptr));

    // The row under the menu's point is the one acted on; deleting it may delete this item.
    ListControl* owner = m_owner;
    POINT client = screen;
    ScreenToClient(owner->hwnd(), &client);
    const int index = owner->HitTest(client.x, client.y);
    switch (choice) {
    case kMenuDelete: {
        ListControl::Rows& rows = owner->GetRows();
        if (index >= 0 && index < static_cast<int>(rows.size())) {
            rows.erase(rows.begin() + index);
            if (index > 0)
                owner->SetSelection(index - 1);
        }
        break;
    }
    case kMenuCopy:
        CopyToClipboard(m_text);
        break;
    case kMenuLink: {
        WCHAR text[kMaxLinkLength + 1] {};
        GetMenuStringW(menu, kMenuLink, text, kMaxLinkLength + 1, MF_BYCOMMAND);
        OpenLink(text);
        break;
    }
    default:
        break;
    }
    DestroyMenu(menu);
    owner->Refresh();
}
