#include "Variant.h"

#include <common/TextConversion.h>

#include <utility>

Variant::Variant(std::string name)
    : m_name(std::move(name))
{
}

Variant::~Variant() = default;

void Variant::SetText(std::string_view text)
{
    if (text == m_text)
        return;
    m_text.assign(text);
    m_notifier.Raise(nullptr);
}

void Variant::SetPointer(const void* pointer)
{
    // The full address: a 64-bit pointer does not survive a 32-bit round trip.
    SetText(Int64ToString(static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer))));
}

void Variant::SetInteger(int32_t value)
{
    SetText(IntToString(value));
}

int32_t Variant::GetInteger() const
{
    return static_cast<int32_t>(ParseDecimal(m_text));
}

void* Variant::GetPointer() const
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(ParseDecimal(m_text)));
}

void* Variant::GetObjectPointer() const
{
    return GetPointer();
}

int64_t Variant::ParseDecimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Wraps modulo 2^64 on overflow instead of the undefined overflow of atol.
    uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    return static_cast<int64_t>(negative ? 0 - value : value);
}
