#include "accounts/BlockedContactsPage.h"

#include "accounts/BlockedContactItem.h"

#include <api/Api.h>
#include <api/OwnedHandle.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>
#include <toolkit/TabbedForm.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kListHeightPercent = 98;

}

BlockedContactsPage::BlockedContactsPage(TabbedForm* host)
    : ScrollPanelPage(host)
{
    m_blockedList = std::make_unique<ListControl>(panel->hwnd());
    SetWindowLongW(m_blockedList->hwnd(), GWL_STYLE, GetWindowLongW(m_blockedList->hwnd(), GWL_STYLE) | WS_BORDER);
    panel->AddHeading(Phrase("blocked contacts").c_str());
    // The list takes the rest of the page.
    LayoutSpec spec = panel->RowCursor();
    spec.bottomPercent = kListHeightPercent;
    panel->Layout().Place(m_blockedList->hwnd(), spec);
    FinishPanel();
    Fill();
    m_subscription.Reset(QV_EventSubscribe(&CallSubscriber<BlockedContactsPage, &BlockedContactsPage::Fill>,
                                           kEventBlockedChanged, this, 0));
}

BlockedContactsPage::~BlockedContactsPage()
{
    m_blockedList->GetRows().clear();
}

void BlockedContactsPage::Fill()
{
    m_blockedList->GetRows().clear();
    m_blockedList->Refresh();
    OwnedService primary(QV_GetPrimaryService());
    const std::string name = ServiceFunctionName(kServiceGetBlockedContacts, primary.Get());
    ::BlockedList query {};
    QV_CallFunction(name.c_str(), &query);
    if (query.count > 0) {
        std::vector<uint64_t> ids(query.count);
        query.ids = ids.data();
        QV_CallFunction(name.c_str(), &query);
        // A list that changed between the calls is read again on its change event.
        ids.resize(std::min<size_t>(ids.size(), query.count));
        for (uint64_t id : ids) {
            SharedHandle<ListItem> row = SharedHandle<ListItem>::Make<BlockedContactItem>(m_blockedList.get(), id);
            m_blockedList->GetRows().push_back(std::move(row));
        }
    }
    m_blockedList->Refresh();
}
