// The single object of one of this plug-in's classes: the first Get makes it, its destruction
// (whoever deletes it) clears the slot, and the next Get makes a fresh one.
#pragma once

template<class T>
class OneInstance {
public:
    static T& Get()
    {
        if (!s_instance) {
            s_instance = new T();
            s_base = s_instance;
        }
        return *s_instance;
    }
    // Null while none exists.
    static T* Existing() { return s_instance; }

protected:
    OneInstance() = default;
    ~OneInstance()
    {
        if (s_base == this) {
            s_base = nullptr;
            s_instance = nullptr;
        }
    }

private:
    static inline T* s_instance = nullptr;
    // The same object seen as this base, compared while it is being destroyed.
    static inline OneInstance* s_base = nullptr;
};
