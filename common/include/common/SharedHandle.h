// A reference-counted owning pointer for objects several containers hold at once (list rows and
// sections, pages and tabs, language files). Used on the UI thread only, so the count is plain.
#pragma once

#include <cstdint>
#include <utility>

// How the last release destroys a held type; pages specialise it so that a null page makes an
// empty handle instead of a cell around nothing.
template <typename T>
struct SharedHandlePolicy {
    static constexpr bool kNullMakesEmpty = false;
    static void Destroy(T* object) { delete object; }
};

template <typename T>
class SharedHandle {
public:
    SharedHandle() = default;
    SharedHandle(const SharedHandle& source) { Assign(source); }
    SharedHandle(SharedHandle&& source) noexcept : m_cell(std::exchange(source.m_cell, nullptr)) { }
    ~SharedHandle() { Release(); }

    SharedHandle& operator=(const SharedHandle& source) { return Assign(source); }
    SharedHandle& operator=(SharedHandle&& source) noexcept
    {
        if (this != &source) {
            Release();
            m_cell = std::exchange(source.m_cell, nullptr);
        }
        return *this;
    }

    // A new object of type U (T or one derived from it) in a new cell with one reference.
    template <typename U = T, typename... Arguments>
    static SharedHandle Make(Arguments&&... arguments)
    {
        SharedHandle made;
        Create(made, new U(std::forward<Arguments>(arguments)...));
        return made;
    }

    // Takes ownership of an object already made, in a new cell with one reference.
    static void Create(SharedHandle& out, T* object)
    {
        out.Release();
        if (!object && SharedHandlePolicy<T>::kNullMakesEmpty)
            return;
        out.m_cell = new Cell { object, 1 };
    }

    void Release()
    {
        Cell* cell = std::exchange(m_cell, nullptr);
        if (!cell || --cell->count > 0)
            return;
        if (cell->object)
            SharedHandlePolicy<T>::Destroy(cell->object);
        delete cell;
    }

    SharedHandle& Assign(const SharedHandle& source)
    {
        if (this == &source || m_cell == source.m_cell) {
            return *this;
        }
        Cell* cell = source.m_cell;
        if (cell)
            ++cell->count;
        Release();
        m_cell = cell;
        return *this;
    }

    T* Get() const { return m_cell ? m_cell->object : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    bool IsEmpty() const { return m_cell == nullptr; }
    int32_t Count() const { return m_cell ? m_cell->count : 0; }
    bool operator==(const SharedHandle& other) const { return m_cell == other.m_cell; }

private:
    struct Cell {
        T* object { nullptr };
        int32_t count { 0 };
    };
    Cell* m_cell { nullptr };
};
