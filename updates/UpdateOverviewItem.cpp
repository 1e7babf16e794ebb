#include "UpdateOverviewItem.h"

#include "ChangelogDialog.h"
#include "UpdatePlugin.h"
#include "UpdatesModule.h"

#include <api/HomeWindow.h>
#include <common/MappedFile.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>
#include <language/ProgramFolder.h>

#include <string>

namespace {

constexpr const char* kSectionName = "UPDATES";
constexpr UINT kMenuCommand = 1;

UpdateOverviewItem* s_item = nullptr;

// A one-item popup menu at the point; true when the user chose the item.
bool ChooseFromMenu(const char* phrase, int32_t x, int32_t y)
{
    HMENU menu = CreatePopupMenu();
    const WideString text = Phrase(phrase);
    AppendMenuW(menu, MF_STRING, kMenuCommand, text.c_str());
    const UINT command = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, x, y,
                                                            static_cast<HWND>(QV_GetVariantPtr(kVariantMainWindow)),
                                                            nullptr));
    DestroyMenu(menu);
    return command == kMenuCommand;
}

}

UpdateOverviewItem& GetUpdateOverviewItem()
{
    if (!s_item)
        s_item = new UpdateOverviewItem();
    return *s_item;
}

UpdateOverviewItem* ExistingUpdateOverviewItem()
{
    return s_item;
}

void DeleteUpdateOverviewItem()
{
    delete s_item;
    s_item = nullptr;
}

UpdateOverviewItem::UpdateOverviewItem()
{
    ShowChangelog();
    m_contextMenuSubscription.Reset(
        QV_EventSubscribe(&UpdateOverviewItem::OnContextMenu, kEventOverviewItemContextMenu, this, 0));
    m_enterKeySubscription.Reset(
        QV_EventSubscribe(&UpdateOverviewItem::OnEnterKey, kEventOverviewItemEnterKey, this, 0));
    m_tapSubscription.Reset(QV_EventSubscribe(&UpdateOverviewItem::OnLButton, kEventOverviewItemLButton, this, 0));
}

void UpdateOverviewItem::ShowChangelog()
{
    const WideString path = GetProgramFolder() + u"changelog.txt";
    {
        MappedFile changelog(path.c_str());
        if (changelog.View() && changelog.Size() > 0) {
            const std::string text(reinterpret_cast<const char*>(changelog.View()), changelog.Size());
            ChangelogDialog::Instance().SetText(Utf8StringToWide(text));
        }
    }
    // Shown once; an empty one goes too.
    DeleteFileW(path.c_str());
}

void UpdateOverviewItem::Show(const char* title, const char* text)
{
    if (!m_section) {
        const std::string sectionTitle = QV_GetPhrase("automatic updates");
        HomeSectionRecord section {};
        section.size = sizeof section;
        section.name = kSectionName;
        section.title = sectionTitle.c_str();
        section.insertFirst = 1;
        m_section = reinterpret_cast<void*>(QV_CallFunction(kFunctionOverviewCreateSection, &section));
        // Without a home window nothing shows; the next Show asks again.
        if (!m_section)
            return;
    }
    HomeItemRecord record {};
    record.size = sizeof record;
    record.section = m_section;
    record.item = m_item;
    record.title = title;
    record.subtitle = text;
    record.iconModule = UpdatesModule();
    record.iconResource = u"DOWNLOAD";
    if (!m_item)
        m_item = reinterpret_cast<void*>(QV_CallFunction(kFunctionOverviewAddStaticItem, &record));
    else
        QV_CallFunction(kFunctionOverviewUpdateStaticItem, &record);
}

void UpdateOverviewItem::Remove()
{
    if (m_section && m_item)
        QV_CallFunction(kFunctionOverviewDeleteItem, m_item);
    m_item = nullptr;
}

void UpdateOverviewItem::Act()
{
    UpdatePlugin& plugin = GetUpdatePlugin();
    if (plugin.UpdateAvailable())
        plugin.StartDownload();
    if (plugin.UpdateDownloaded())
        plugin.Install();
}

intptr_t UpdateOverviewItem::OnEnterKey(void* context, void* parameter)
{
    auto* self = static_cast<UpdateOverviewItem*>(context);
    auto* item = static_cast<void**>(parameter);
    if (!item || !self->m_item || *item != self->m_item)
        return 0;
    Act();
    return 1;
}

intptr_t UpdateOverviewItem::OnLButton(void* context, void* parameter)
{
    auto* self = static_cast<UpdateOverviewItem*>(context);
    auto* tap = static_cast<HomeItemTap*>(parameter);
    if (!tap || !self->m_item || tap->item != self->m_item)
        return 0;
    if (tap->doubleTap)
        Act();
    return 1;
}

intptr_t UpdateOverviewItem::OnContextMenu(void* context, void* parameter)
{
    auto* self = static_cast<UpdateOverviewItem*>(context);
    auto* menu = static_cast<HomeItemMenu*>(parameter);
    if (!menu || !self->m_item || menu->item != self->m_item)
        return 0;
    UpdatePlugin& plugin = GetUpdatePlugin();
    if (plugin.UpdateAvailable() && ChooseFromMenu("download", menu->x, menu->y))
        plugin.StartDownload();
    if (plugin.UpdateDownloaded() && ChooseFromMenu("install", menu->x, menu->y))
        plugin.Install();
    return 1;
}
