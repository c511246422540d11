#pragma once

// The builder of the session's deck and mixer layouts, made through the
// edition's layout factory. The layouts themselves come with the session
// views; until then the builder offers none.

#include <memory>

namespace druvo
{
class LayoutBuilder
{
public:
    virtual ~LayoutBuilder() = default;

    /** The number of built-in layouts the builder offers. */
    virtual int getNumLayouts() const { return 0; }

    /** The process's builder, made on first use by the layout factory;
        null after shut-down released it. Message thread. */
    static LayoutBuilder* getInstance();
    static void deleteInstance();
};

/** The full builder: every layout of the program. */
class FullLayoutBuilder final : public LayoutBuilder
{
};

class LayoutFactory
{
public:
    virtual ~LayoutFactory() = default;
    virtual std::unique_ptr<LayoutBuilder> createLayoutBuilder() = 0;

    /** The installed factory, else the full one. */
    static LayoutFactory& current();
    /** Installs a factory (not owned); null restores the full one. */
    static void setCurrent (LayoutFactory* factory) noexcept;
};

class FullLayoutFactory final : public LayoutFactory
{
public:
    std::unique_ptr<LayoutBuilder> createLayoutBuilder() override { return std::make_unique<FullLayoutBuilder>(); }
};
} // namespace druvo
