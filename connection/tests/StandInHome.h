// What the program's home window and contact list offer the plug-in, as the tests need them: the
// sections and rows kept as the home window keeps them, the rows' events raised as a row raises
// them, the contact's profile and chat recorded, and a main window in "core.window.hwnd".
#pragma once

#include <api/Api.h>
#include <api/HomeWindow.h>

#include <windows.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

class StandInHome {
public:
    struct Row {
        std::string title;
        std::string subtitle;
        HMODULE iconModule { nullptr };
        LPCWSTR iconResource { nullptr };
    };
    struct Section {
        std::string name;
        std::string title;
        bool insertedFirst { false };
        // Rows in the order added; a deleted row is gone from here.
        std::list<Row> rows;
    };
    struct Call {
        std::string function;
        ContactHandle contact { nullptr };
    };

    StandInHome()
    {
        mainWindow = CreateWindowExW(0, u"STATIC", u"Yarvo", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                     nullptr, nullptr);
        QV_SetVariantPtr(kVariantMainWindow, mainWindow);
        QV_RegisterFunction(kFunctionOverviewCreateSection, &StandInHome::CreateSection, this);
        QV_RegisterFunction(kFunctionOverviewAddStaticItem, &StandInHome::AddStaticItem, this);
        QV_RegisterFunction(kFunctionOverviewUpdateStaticItem, &StandInHome::UpdateStaticItem, this);
        QV_RegisterFunction(kFunctionOverviewDeleteItem, &StandInHome::DeleteItem, this);
        QV_RegisterFunction(kFunctionContactProperties, &StandInHome::Properties, this);
        QV_RegisterFunction(kFunctionChatContact, &StandInHome::Chat, this);
    }

    ~StandInHome()
    {
        for (const char* name : { kFunctionOverviewCreateSection, kFunctionOverviewAddStaticItem,
                                  kFunctionOverviewUpdateStaticItem, kFunctionOverviewDeleteItem,
                                  kFunctionContactProperties, kFunctionChatContact })
            QV_UnregisterFunction(name);
        QV_SetVariantPtr(kVariantMainWindow, nullptr);
        DestroyWindow(mainWindow);
    }

    StandInHome(const StandInHome&) = delete;
    StandInHome& operator=(const StandInHome&) = delete;

    // The row with that title in any section, or null.
    Row* RowTitled(const std::string& title)
    {
        for (Section& section : sections)
            for (Row& row : section.rows)
                if (row.title == title)
                    return &row;
        return nullptr;
    }
    size_t RowCount() const
    {
        size_t count = 0;
        for (const Section& section : sections)
            count += section.rows.size();
        return count;
    }

    // A row's events, as the home window raises them.
    static void PressEnter(Row* row)
    {
        void* item = row;
        QV_EventRaise(kEventOverviewItemEnterKey, &item);
    }
    static void Tap(Row* row, bool doubleTap)
    {
        HomeItemTap tap {};
        tap.item = row;
        tap.right = 240;
        tap.bottom = 40;
        tap.doubleTap = doubleTap ? 1 : 0;
        tap.x = 20;
        tap.y = 20;
        QV_EventRaise(kEventOverviewItemLButton, &tap);
    }
    static void OpenMenu(Row* row)
    {
        HomeItemMenu menu { row, 20, 40 };
        QV_EventRaise(kEventOverviewItemContextMenu, &menu);
    }

    HWND mainWindow { nullptr };
    std::list<Section> sections;
    std::vector<Call> calls;
    int createSectionCalls { 0 };
    int updates { 0 };

private:
    static StandInHome& Of(void* context) { return *static_cast<StandInHome*>(context); }

    static intptr_t CreateSection(void* context, void* parameter)
    {
        StandInHome& self = Of(context);
        const auto* record = static_cast<const HomeSectionRecord*>(parameter);
        ++self.createSectionCalls;
        for (Section& section : self.sections)
            if (section.name == record->name)
                return reinterpret_cast<intptr_t>(&section);
        Section added { record->name, record->title, record->insertFirst != 0, {} };
        if (record->insertFirst)
            self.sections.push_front(std::move(added));
        else
            self.sections.push_back(std::move(added));
        return reinterpret_cast<intptr_t>(record->insertFirst ? &self.sections.front() : &self.sections.back());
    }

    Section* Holding(const void* section)
    {
        for (Section& candidate : sections)
            if (&candidate == section)
                return &candidate;
        return nullptr;
    }

    static intptr_t AddStaticItem(void* context, void* parameter)
    {
        StandInHome& self = Of(context);
        const auto* record = static_cast<const HomeItemRecord*>(parameter);
        Section* section = self.Holding(record->section);
        if (!section)
            return 0;
        section->rows.push_back({ record->title ? record->title : "", record->subtitle ? record->subtitle : "",
                                  record->iconModule, record->iconResource });
        return reinterpret_cast<intptr_t>(&section->rows.back());
    }

    static intptr_t UpdateStaticItem(void* context, void* parameter)
    {
        StandInHome& self = Of(context);
        const auto* record = static_cast<const HomeItemRecord*>(parameter);
        ++self.updates;
        for (Section& section : self.sections)
            for (Row& row : section.rows)
                if (&row == record->item) {
                    if (record->title)
                        row.title = record->title;
                    if (record->subtitle)
                        row.subtitle = record->subtitle;
                    if (record->iconModule && record->iconResource) {
                        row.iconModule = record->iconModule;
                        row.iconResource = record->iconResource;
                    }
                }
        return 1;
    }

    static intptr_t DeleteItem(void* context, void* parameter)
    {
        StandInHome& self = Of(context);
        for (Section& section : self.sections)
            for (auto it = section.rows.begin(); it != section.rows.end(); ++it)
                if (&*it == parameter) {
                    section.rows.erase(it);
                    return 1;
                }
        return 0;
    }

    static intptr_t Properties(void* context, void* parameter)
    {
        Of(context).calls.push_back({ kFunctionContactProperties, static_cast<ContactHandle>(parameter) });
        return 1;
    }

    static intptr_t Chat(void* context, void* parameter)
    {
        Of(context).calls.push_back({ kFunctionChatContact, static_cast<ContactHandle>(parameter) });
        return 1;
    }
};

// Steps run by a thread timer, also inside the modal loops of menus and message boxes: each step
// is tried every tick until it reports done, then the next one. A test sets the steps before the
// loop opens and waits for them all to be done afterwards.
class ModalScript {
public:
    using Step = std::function<bool()>;

    ModalScript() : m_timer(SetTimer(nullptr, 0, 10, &ModalScript::Tick)) { s_current = this; }
    ~ModalScript()
    {
        KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    void Then(Step step) { m_steps.push_back(std::move(step)); }
    bool Done() const { return m_next == m_steps.size(); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        ModalScript* self = s_current;
        // One step at a time: a step may open a loop of its own that ticks again.
        if (!self || self->m_running || self->Done())
            return;
        self->m_running = true;
        if (self->m_steps[self->m_next]())
            ++self->m_next;
        self->m_running = false;
    }

    static inline ModalScript* s_current = nullptr;
    UINT_PTR m_timer { 0 };
    std::vector<Step> m_steps;
    size_t m_next { 0 };
    bool m_running { false };
};
