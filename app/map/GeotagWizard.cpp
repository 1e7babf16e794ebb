#include "map/GeotagWizard.h"

#include "map/CountryCodes.h"
#include "map/CountryItem.h"

#include <toolkit/DialogMenuBar.h>

#include <api/Api.h>
#include <common/PlatformFamily.h>
#include <common/TextConversion.h>
#include <language/Phrase.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// What is read of the name edit, in characters.
constexpr int kNameReadLimit = 99;
constexpr float kUnknownAccuracy = 100.0f;
constexpr int32_t kKnownPlaceZoom = 10;

// The country field is not always terminated within its bytes.
std::string CountryOf(const LocationData& location)
{
    return std::string(location.country, strnlen(location.country, sizeof location.country));
}

// The longest start of `text` that fits `size` bytes with its terminator, cut between characters.
void CopyUtf8(char* out, size_t size, const std::string& text)
{
    size_t length = std::min(text.size(), size - 1);
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(out, text.data(), length);
    std::memset(out + length, 0, size - length);
}

void SetSoftKeyText(HWND menuBar, int command, const std::u16string& text)
{
    if (!menuBar)
        return;
    std::u16string copy = text;
    TBBUTTONINFOW info {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = copy.data();
    SendMessageW(menuBar, TB_SETBUTTONINFOW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&info));
}

}

GeotagWizard::GeotagWizard(HWND owner, LocationData* target, HANDLE finished, HANDLE closed)
    : GeotagWizard(owner, target, finished, closed, *target)
{
}

GeotagWizard::GeotagWizard(HWND owner, LocationData* target, HANDLE finished, HANDLE closed, const LocationData& start,
                           CountryItem::Name names, HWND screenOwner)
    : WizardForm(u"", screenOwner)
    , m_owner(owner)
    , m_finished(finished)
    , m_closed(closed)
    , m_target(target)
{
    SetWindowTextW(hwnd(), Phrase("edit geotag").c_str());
    SetFocus(hwnd());
    if (m_owner)
        SetWindowLongW(m_owner, GWL_STYLE, GetWindowLongW(m_owner, GWL_STYLE) | WS_DISABLED);
    m_working = start;
    m_flagStrip.Reset(QV_GetFlagStripBitmap());

    m_countryList = std::make_unique<ListControl>(hwnd());
    m_map = std::make_unique<MapView>(hwnd(), true);
    m_nameEdit = std::make_unique<EditControl>(hwnd(), ES_AUTOHSCROLL, nullptr, false);
    ShowWindow(m_map->hwnd(), SW_HIDE);
    ShowWindow(m_nameEdit->hwnd(), SW_HIDE);
    if (m_working.mask & kLocationMaskName)
        SetWindowTextW(m_nameEdit->hwnd(), Utf8ToWide(std::string(m_working.name, strnlen(m_working.name,
                                                                                           sizeof m_working.name))
                                                          .c_str())
                                               .c_str());
    SendMessageW(m_nameEdit->hwnd(), EM_LIMITTEXT, kNameLimit, 0);

    const std::string country = (m_working.mask & kLocationMaskCountry) ? CountryOf(m_working) : std::string();
    int remembered = -1;
    for (size_t index = 0; index < kCountryCount; ++index) {
        const char* code = kCountryCodes[index];
        std::string key = "country-";
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(code[0])));
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(code[1])));
        int32_t x = 0, y = 0, width = 0, height = 0;
        const bool flag = QV_GetCountryFlagOffset(code, &x, &y, &width, &height) != 0;
        SharedHandle<ListItem> row = SharedHandle<ListItem>::Make<CountryItem>(
            Phrase(key.c_str()), flag ? m_flagStrip.Bitmap() : nullptr, x, y, width, height, names);
        m_countryList->GetRows().push_back(row);
        if (country == code)
            remembered = static_cast<int>(index);
    }
    m_countryList->Refresh();
    if (remembered >= 0)
        m_countryList->SetSelection(remembered);
    ShowCountryPage(true);
}

GeotagWizard::~GeotagWizard()
{
    if (m_owner) {
        SetWindowLongW(m_owner, GWL_STYLE, GetWindowLongW(m_owner, GWL_STYLE) & ~WS_DISABLED);
        SetFocus(m_owner);
    }
    if (m_closed)
        SetEvent(m_closed);
    m_map.reset();
    m_countryList.reset();
    m_nameEdit.reset();
}

void GeotagWizard::OnInit()
{
    menuBar = InitModuleDialogMenuBar(hwnd(), GetModuleHandleW(nullptr), kDialogMenuBarResource, true);
    // The dialog set-up gave the list its real height.
    if (step == kCountryStep)
        m_countryList->EnsureVisible(m_countryList->Selection());
}

void GeotagWizard::HidePage(HWND page)
{
    layout->Remove(page);
    ShowWindow(page, SW_HIDE);
}

bool GeotagWizard::FillPage(HWND page, bool show)
{
    if (!show) {
        HidePage(page);
        return false;
    }
    layout->Fill(page);
    layout->Layout(true);
    return true;
}

void GeotagWizard::ShowCountryPage(bool show)
{
    if (!FillPage(m_countryList->hwnd(), show))
        return;
    SetFocus(m_countryList->hwnd());
    ShowWindow(m_countryList->hwnd(), SW_SHOW);
    m_countryList->EnsureVisible(m_countryList->Selection());
    SetHeading(Phrase("select a country"));
}

void GeotagWizard::ShowMarkerPage(bool show)
{
    if (!FillPage(m_map->hwnd(), show))
        return;

    float accuracy = kUnknownAccuracy;
    int32_t zoom = 1;
    float latitude = 0;
    float longitude = 0;
    const uint32_t both = kLocationMaskLatitude | kLocationMaskLongitude;
    // The caller's own place in the country kept: where it was; another country: its centre.
    if (m_target && CountryOf(*m_target) == CountryOf(m_working) && (m_working.mask & both) == both) {
        latitude = m_working.latitude;
        longitude = m_working.longitude;
        accuracy = m_working.accuracy;
        zoom = kKnownPlaceZoom;
    } else {
        const std::string country = CountryOf(m_working);
        QV_GetCountryCentroid(country.c_str(), &latitude, &longitude, &zoom);
    }
    m_map->resetLatitude = latitude;
    m_map->resetLongitude = longitude;
    m_map->resetZoom = zoom;
    m_map->SetZoom(zoom);
    m_map->SetCentre(latitude, longitude);
    m_map->SetMarker(nullptr, latitude, longitude, accuracy, "");
    m_map->SetMarkerSelected(nullptr, true);
    m_map->ConstrainView();

    SetFocus(m_map->hwnd());
    if (!IsPocketPC())
        m_map->SetCursorActive(true);
    ShowWindow(m_map->hwnd(), SW_SHOW);
    SetHeading(Phrase("move location marker"));
}

void GeotagWizard::ShowNamePage(bool show)
{
    if (!show) {
        HidePage(m_nameEdit->hwnd());
        return;
    }
    LayoutSpec spec;
    spec.left = margin;
    spec.top = contentSpec.top + margin;
    spec.right = -margin;
    spec.bottom = spec.top + rowHeight;
    layout->Place(m_nameEdit->hwnd(), spec);
    layout->Layout(true);
    ShowWindow(m_nameEdit->hwnd(), SW_SHOW);
    SetHeading(Phrase("edit location name"));
    // The name it holds is a proposal.
    FocusWithTextChosen(m_nameEdit->hwnd());
}

void GeotagWizard::Confirm()
{
    switch (step) {
    case kCountryStep: {
        const int selected = m_countryList->Selection();
        if (selected >= 0 && static_cast<size_t>(selected) < kCountryCount) {
            CopyUtf8(m_working.country, sizeof m_working.country, kCountryCodes[selected]);
            m_working.mask |= kLocationMaskCountry;
        }
        ShowCountryPage(false);
        ShowMarkerPage(true);
        step = kMarkerStep;
        break;
    }
    case kMarkerStep:
        m_map->GetMarkerPosition(nullptr, &m_working.latitude, &m_working.longitude, &m_working.accuracy);
        m_working.mask |= kLocationMaskLatitude | kLocationMaskLongitude | kLocationMaskAccuracy;
        ShowMarkerPage(false);
        ShowNamePage(true);
        step = kNameStep;
        SetSoftKeyText(menuBar, IDOK, Phrase("finish"));
        if (confirmControl)
            SetWindowTextW(confirmControl->hwnd(), Phrase("finish").c_str());
        break;
    case kNameStep: {
        WCHAR name[kNameReadLimit + 1] = {};
        GetWindowTextW(m_nameEdit->hwnd(), name, kNameReadLimit + 1);
        Finish(name);
        break;
    }
    default:
        break;
    }
}

void GeotagWizard::SetWorkingName(const std::u16string& name)
{
    CopyUtf8(m_working.name, sizeof m_working.name, WideToUtf8(name));
    m_working.mask |= kLocationMaskName;
}

void GeotagWizard::Finish(const std::u16string& name)
{
    SetWorkingName(name);
    if (m_target)
        *m_target = m_working;
    if (m_finished)
        SetEvent(m_finished);
}

void RunGeotagWizard(HWND owner, LocationData* record)
{
    if (!record)
        return;
    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto* wizard = new GeotagWizard(owner, record, finished, closed);
    const HWND window = wizard->hwnd();
    wizard->Show();
    MSG message {};
    for (;;) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            // The program is ending: its own loop must see the quit too.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        HWND foreground = GetForegroundWindow();
        DWORD process = 0;
        const bool ours = foreground && GetWindowThreadProcessId(foreground, &process) == GetCurrentThreadId();
        if (!ours || !IsDialogMessageW(foreground, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (WaitForSingleObject(finished, 0) == WAIT_OBJECT_0 || WaitForSingleObject(closed, 0) == WAIT_OBJECT_0)
            break;
    }
    if (WaitForSingleObject(closed, 0) != WAIT_OBJECT_0 && IsWindow(window))
        SendMessageW(window, WM_CLOSE, 0, 0);
    CloseHandle(finished);
    CloseHandle(closed);
}
