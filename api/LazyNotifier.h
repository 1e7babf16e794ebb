#pragma once

#include "Observable.h"

#include <memory>

// The notifier of an object of which there are many (contacts, groups, messages): made by the
// first subscriber, since most never get one and an empty notifier weighs as much as the rest of
// a contact. A raise without one has nobody to tell.
class LazyNotifier {
public:
    Observable& Get()
    {
        if (!m_observable)
            m_observable = std::make_unique<Observable>();
        return *m_observable;
    }
    void Raise(void* parameter)
    {
        if (m_observable)
            m_observable->Raise(parameter);
    }

private:
    std::unique_ptr<Observable> m_observable;
};
