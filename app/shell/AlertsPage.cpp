#include "AlertsPage.h"

#include <language/Phrase.h>

#include "chat/NewMessageNotifier.h"

#include <api/Settings.h>
#include <toolkit/FileDialog.h>
#include <toolkit/TabbedForm.h>

#include <mmsystem.h>

#include <vector>

namespace {

constexpr WORD kAlertSoundResource = 105;
constexpr int32_t kSoundPathBytes = 260;

struct Option {
    const char* text;
    int32_t value;
};

// Voice clips may also be played aloud; other messages only beep or vibrate.
constexpr Option kVoiceOptions[] = { { "play", 4 }, { "beep", 2 }, { "beep + vibrate", 3 }, { "vibrate", 1 }, { "silent", 0 } };
constexpr Option kOtherOptions[] = { { "beep", 2 }, { "beep + vibrate", 3 }, { "vibrate", 1 }, { "silent", 0 } };

struct RowSpec {
    const char* label;
    const char* setting;
    int32_t defaultValue;
    bool voice;
};

constexpr RowSpec kRows[AlertsPage::RowCount] = {
    { "voice", kSettingPrivateVoice, 4, true },
    { "other", kSettingPrivateDefault, 2, false },
    { "voice", kSettingGroupVoice, 4, true },
    { "other", kSettingGroupDefault, 2, false },
};

// Long, normal, short.
constexpr int32_t kVibrationTimes[3] = { 400, 200, 100 };
constexpr const char* kVibrationLabels[3] = { "long vibration", "normal vibration", "short vibration" };

int IconSizeForRow(int rowHeight)
{
    if (rowHeight < 24)
        return 16;
    if (rowHeight < 34)
        return 22;
    if (rowHeight < 48)
        return 32;
    return 44;
}

// Opens the file and has it played; false when it cannot be read or is no sound the phone plays.
bool PlayFile(const WideString& path)
{
    if (path.empty())
        return false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return PlaySoundW(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT) != FALSE;
}

void PlayBuiltInSound()
{
    PlaySoundW(MAKEINTRESOURCEW(kAlertSoundResource), GetModuleHandleW(nullptr), SND_RESOURCE | SND_ASYNC);
}

WideString FileNameOf(const WideString& path)
{
    size_t separator = path.find_last_of(u"/\\");
    return separator == WideString::npos ? path : path.substr(separator + 1);
}

}

AlertsPage::AlertsPage(TabbedForm* host)
    : ScrollPanelPage(host)
{
    HWND parent = panel->hwnd();
    m_list = std::make_unique<SectionedListControl>(parent);
    BuildList();
    m_soundFileField = std::make_unique<EditControl>(parent, ES_READONLY | ES_AUTOHSCROLL, "default", true);
    m_playButton = std::make_unique<PushButton>(parent, Phrase("play").c_str());
    m_loadButton = std::make_unique<PushButton>(parent, Phrase("load").c_str());
    m_defaultButton = std::make_unique<PushButton>(parent, Phrase("default").c_str());
    RadioButton* previous = nullptr;
    for (size_t i = 0; i < 3; ++i) {
        m_vibrations[i] = std::make_unique<RadioButton>(parent, Phrase(kVibrationLabels[i]).c_str(), previous);
        previous = m_vibrations[i].get();
    }

    panel->AddRowsFor(m_list->hwnd(), m_list->TotalHeight(), 0);
    panel->AddHeading(Phrase("beep settings").c_str());
    panel->AddRowPair(m_soundFileField->hwnd(), m_playButton->hwnd(), 60, 34, 2);
    panel->AddGap();
    panel->AddRowPair(m_loadButton->hwnd(), m_defaultButton->hwnd(), 60, 34, 2);
    panel->AddHeading(Phrase("vibrate settings").c_str());
    for (auto& vibration : m_vibrations) {
        panel->AddRow(vibration->hwnd());
        panel->AddGap();
    }
    FinishPanel();
    Fill();
}

void AlertsPage::BuildList()
{
    int iconSize = IconSizeForRow(ItemHeightForLines(1));
    const char* sectionTitles[2] = { "private messages", "group messages" };
    for (size_t s = 0; s < 2; ++s) {
        SharedHandle<ListSection> section = SharedHandle<ListSection>::Make();
        section->key = sectionTitles[s];
        section->title = QV_GetPhrase(sectionTitles[s]);
        for (size_t r = s * 2; r < s * 2 + 2; ++r) {
            SharedHandle<ListItem> handle = SharedHandle<ListItem>::Make<ChoiceItem>(m_list.get());
            auto* row = static_cast<ChoiceItem*>(handle.Get());
            row->label = Phrase(kRows[r].label);
            row->icon = static_cast<HICON>(
                LoadImageW(GetModuleHandleW(nullptr), u"MESSAGE_NONE", IMAGE_ICON, iconSize, iconSize, 0));
            row->iconSize = iconSize;
            if (kRows[r].voice) {
                for (const Option& option : kVoiceOptions)
                    row->AddChoice(Phrase(option.text), option.value);
            } else {
                for (const Option& option : kOtherOptions)
                    row->AddChoice(Phrase(option.text), option.value);
            }
            m_rows[r] = row;
            section->rows.push_back(handle);
        }
        m_list->Sections().push_back(section);
    }
    m_list->Rebuild();
}

void AlertsPage::Fill()
{
    for (size_t r = 0; r < RowCount; ++r)
        m_rows[r]->SelectValue(QV_GetSettingLong(kRows[r].setting, kRows[r].defaultValue));
    m_list->Rebuild();

    std::vector<char> path(kSoundPathBytes, '\0');
    QV_GetSettingString(kSettingSoundFile, "", path.data(), kSoundPathBytes);
    m_soundFile = Utf8ToWide(path.data());
    ShowSoundFile();

    switch (QV_GetSettingLong(kSettingVibrationTime, 100)) {
    case 400:
        m_vibrations[0]->SetChecked(true);
        break;
    case 200:
        m_vibrations[1]->SetChecked(true);
        break;
    default:
        m_vibrations[2]->SetChecked(true);
        break;
    }
}

void AlertsPage::ShowSoundFile()
{
    SetWindowTextW(m_soundFileField->hwnd(), FileNameOf(m_soundFile).c_str());
}

void AlertsPage::OnCommand(HWND, WORD, HWND control, WORD code)
{
    if (code != BN_CLICKED || !control)
        return;
    if (control == m_loadButton->hwnd()) {
        LoadSound();
    } else if (control == m_playButton->hwnd()) {
        PlaySoundFile();
    } else if (control == m_defaultButton->hwnd()) {
        UseBuiltInSound();
    } else {
        for (size_t i = 0; i < 3; ++i) {
            if (control != m_vibrations[i]->hwnd())
                continue;
            // Stored at once, so the test vibration already has the new length.
            QV_SetSettingLong(kSettingVibrationTime, kVibrationTimes[i]);
            if (NewMessageNotifier* notifier = GetNewMessageNotifier())
                notifier->StartVibration();
        }
    }
}

void AlertsPage::LoadSound()
{
    WideString filter = Phrase("WAV files");
    filter.push_back(u'\0');
    filter += u"*.wav;";
    filter.push_back(u'\0');
    filter.push_back(u'\0');
    WCHAR file[MAX_PATH] {};
    OPENFILENAMEW record {};
    record.lStructSize = sizeof record;
    record.hwndOwner = host->hwnd();
    record.lpstrFilter = filter.c_str();
    record.nFilterIndex = 1;
    record.lpstrFile = file;
    record.nMaxFile = MAX_PATH;
    record.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (!ShowOpenFileDialog(&record))
        return;
    if (PlayFile(file)) {
        m_soundFile = file;
        ShowSoundFile();
        return;
    }
    MessageBoxW(host->hwnd(), Phrase("unsupported file").c_str(), Phrase("unsupported file (header)").c_str(),
                MB_ICONEXCLAMATION);
}

void AlertsPage::PlaySoundFile()
{
    if (PlayFile(m_soundFile))
        return;
    // A sound that went away is forgotten; the program's own plays instead.
    UseBuiltInSound();
}

void AlertsPage::UseBuiltInSound()
{
    m_soundFile.clear();
    ShowSoundFile();
    PlayBuiltInSound();
}

void AlertsPage::Apply()
{
    for (size_t r = 0; r < RowCount; ++r)
        QV_SetSettingLong(kRows[r].setting, m_rows[r]->GetSelectedValue());
    QV_SetSettingString(kSettingSoundFile, WideToUtf8(m_soundFile).c_str());
}
