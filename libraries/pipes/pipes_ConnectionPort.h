#pragma once

#include <pipes/pipes_ConnectionPortBase.h>

#include <vector>

namespace pipes
{
/** A port holding a value of type T. Reading updates first; setting stores
    and notifies (the port itself does not become dirty). */
template <class T>
class ConnectionPort : public ConnectionPortBase
{
public:
    using ValueType = T;

    ConnectionPort() = default;
    explicit ConnectionPort (const T& initial) : value (initial) {}

    /** The value, brought up to date first. */
    T getValue()
    {
        update();
        return value;
    }

    /** Stores the value and notifies the listeners. */
    void setValue (const T& v)
    {
        value = v;
        notifyListeners();
    }

    void copyFrom (ConnectionPortBase& other) override
    {
        if (auto* source = dynamic_cast<ConnectionPort<T>*> (&other))
        {
            source->update();
            value = source->value;
        }
        notifyListeners();
    }

    /** A source port holds its value: reading only makes it clean. */
    void update() override { dirty = false; }

protected:
    T value {};
};

/** A port holding a vector of T, with a text form of "[" elements joined by
    ", " "]". */
template <class T>
class ConnectionArrayPort : public ConnectionPort<std::vector<T>>
{
public:
    using ElementType = T;

    /** Brings the port up to date and writes one element; false when the
        element has no text. */
    virtual bool elementToString (const T& element, juce::String& text) = 0;

    /** Parses one element; false when the text does not parse. */
    virtual bool elementFromString (T& element, const juce::String& text) = 0;

    bool toString (juce::String& text) override
    {
        this->update();
        juce::String result ("[");
        for (size_t i = 0; i < this->value.size(); ++i)
        {
            juce::String element;
            if (! elementToString (this->value[i], element))
                return false;
            if (i > 0)
                result << ", ";
            result << element;
        }
        result << "]";
        text = result;
        return true;
    }

    /** Parses into a scratch array first, so that a text that does not parse
        leaves the content as it was. */
    bool fromString (const juce::String& text, bool notify) override
    {
        const int open = text.indexOfChar ('[');
        if (open < 0)
            return false;
        auto rest = text.substring (open + 1);
        if (rest.isEmpty())
            return false;
        const int close = rest.indexOfChar (']');
        if (close < 0)
            return false;
        const auto inner = rest.substring (0, close);

        std::vector<T> parsed;
        if (inner.isNotEmpty())
        {
            juce::StringArray pieces;
            int start = 0;
            for (;;)
            {
                const int comma = inner.indexOf (start, ", ");
                if (comma < 0)
                {
                    pieces.add (inner.substring (start));
                    break;
                }
                pieces.add (inner.substring (start, comma));
                start = comma + 2;
            }

            for (const auto& piece : pieces)
            {
                T element {};
                if (! elementFromString (element, piece))
                    return false;
                parsed.push_back (element);
            }
        }

        this->value = std::move (parsed);
        if (notify)
            this->notifyListeners();
        return true;
    }
};
}
