#pragma once

#include <juce_core/juce_core.h>

namespace lube { class TokenStream; }

namespace control
{
/** Byte 0 of a control-space address: the family of controls. */
enum ControlFamily : juce::uint8
{
    PlayerFamily = 1,
    MixerFamily = 2,
    SyncToolsFamily = 3,
    TrackerFamily = 4,
    AudioControllerFamily = 5,
    FxFamily = 6,
    SamplerFamily = 7,
    RecorderFamily = 8,
    VideoFamily = 9
};

/** The alias name of a family ("Player", "Mixer", ...); empty when unknown. */
juce::String getFamilyAliasName (juce::uint8 family);

/** The name of every controllable value: an address space and four value bytes. */
class ControlAddress
{
public:
    enum SpaceIndex
    {
        InvalidSpace = 0,
        ApplicationSpace = 1,
        CommandSpace = 2,
        ModifierSpace = 3,
        ControlSpace = 4,
        numSpaces
    };

    /** Byte wildcards of the command and control spaces. */
    static constexpr juce::uint8 currentByte = 254;
    static constexpr juce::uint8 anyByte = 255;
    static constexpr juce::uint8 lastConcreteByte = 253;
    static constexpr juce::uint8 currentChannel = 14;
    static constexpr juce::uint8 anyChannel = 15;
    static constexpr juce::uint32 currentApplication = 0x0FFFFFFE;
    static constexpr juce::uint32 anyApplication = 0x0FFFFFFF;

    class Space;

    ControlAddress() noexcept = default;
    explicit ControlAddress (int applicationCommand) noexcept;
    explicit ControlAddress (juce::uint8 modifierChannel) noexcept;
    ControlAddress (juce::uint8 family, juce::uint8 index, juce::uint8 sub, juce::uint8 control) noexcept;
    ControlAddress (juce::uint8 family, juce::uint8 index, juce::uint8 control) noexcept;
    ControlAddress (const ControlAddress&) noexcept = default;
    ControlAddress& operator= (const ControlAddress&) noexcept = default;
    ~ControlAddress() = default;

    /** A modifier-space address (the channel's byte form is easy to confuse
        with the application form, so this spelling is clearer at call sites). */
    static ControlAddress modifier (int channel) noexcept { return ControlAddress ((juce::uint8) channel); }
    static ControlAddress application (int commandID) noexcept { return ControlAddress (commandID); }

    bool operator== (const ControlAddress& other) const noexcept;
    bool operator!= (const ControlAddress& other) const noexcept { return ! (*this == other); }
    bool operator< (const ControlAddress& other) const noexcept;

    bool isValid() const noexcept { return space != InvalidSpace; }
    bool isPattern() const noexcept;
    /** The position level of the address on one scale for all spaces: 1 the
        application number, 2 and 3 the command bytes, 4 the modifier channel,
        5 to 8 the control bytes; 0 when no position is set. */
    int getSpaceKind() const noexcept;

    /** The space kind of a valid application command. */
    static constexpr int applicationCommandKind = 1;
    int getSpace() const noexcept { return (int) space; }
    const Space& getSpaceObject() const noexcept;

    juce::uint32 getValue() const noexcept { return value; }
    juce::uint8 getByte (int n) const noexcept { return (juce::uint8) (value >> (8 * n)); }
    juce::uint8 getFamily() const noexcept { return getByte (0); }
    juce::uint8 getIndex() const noexcept { return getByte (1); }
    juce::uint8 getSubIndex() const noexcept { return getByte (2); }
    juce::uint8 getControl() const noexcept { return getByte (3); }
    void setIndex (juce::uint8 b) noexcept { setByte (1, b); }
    void setControl (juce::uint8 b) noexcept { setByte (3, b); }

    /** Writes one position by the space-kind scale: 0 invalidates, 1 the
        application number, 2, 4 and 5 byte 0, 3 and 6 byte 1, 7 byte 2, 8 byte 3. */
    virtual void setField (int field, juce::uint32 newValue) noexcept;

    /** Steps to the next concrete address of the space. */
    void increment() noexcept;
    juce::uint32 countConcrete() const noexcept;

    juce::String toString() const;

    /** Reads an address; fails and leaves the address unchanged when no space's
        text matches. */
    bool parse (lube::TokenStream& stream);
    bool parse (const juce::String& text);

private:
    void setByte (int n, juce::uint8 b) noexcept
    {
        value = (value & ~(0xFFu << (8 * n))) | ((juce::uint32) b << (8 * n));
    }

    juce::uint32 space = InvalidSpace;
    juce::uint32 value = 0;
};

/** Behaviour of one address space; one instance per space. */
class ControlAddress::Space
{
public:
    explicit Space (int number) noexcept : spaceNumber (number) {}
    virtual ~Space() = default;

    void increment (ControlAddress& a) const noexcept { increment (a.value); }
    int getSpaceKind (const ControlAddress& a) const noexcept { return getSpaceKind (a.value); }
    juce::uint32 countConcrete (const ControlAddress& a) const noexcept { return countConcrete (a.value); }

    virtual juce::String toString (juce::uint32 value) const = 0;
    virtual bool parse (juce::uint32& value, lube::TokenStream&) const = 0;
    virtual int compare (juce::uint32 a, juce::uint32 b) const noexcept = 0;
    virtual void increment (juce::uint32& value) const noexcept = 0;
    virtual int getSpaceKind (juce::uint32 value) const noexcept = 0;
    virtual juce::uint32 countConcrete (juce::uint32 value) const noexcept = 0;

    int getNumber() const noexcept { return spaceNumber; }
    static const Space& get (int number) noexcept;

private:
    const int spaceNumber;
};
}
