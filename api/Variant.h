#pragma once

#include "Observable.h"

#include <string>
#include <string_view>

// A named value held as text. Numbers and pointers are kept as their decimal text and compared
// as text, so subscribers hear only sets that change the text.
class Variant {
public:
    explicit Variant(std::string name);
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    virtual ~Variant();

    virtual void SetText(std::string_view text);
    virtual void SetPointer(const void* pointer);
    virtual void SetInteger(int32_t value);
    virtual int32_t GetInteger() const;
    virtual void* GetPointer() const;
    virtual void* GetObjectPointer() const;

    const std::string& Name() const { return m_name; }
    const std::string& Text() const { return m_text; }
    Observable& Notifier() { return m_notifier; }

    // The text as atol reads it: leading blanks, an optional sign, digits; 0 when none.
    static int64_t ParseDecimal(std::string_view text);

private:
    std::string m_name;
    std::string m_text;
    Observable m_notifier;
};
