#include <lunet/lunet_Library.h>

#include <lunet/lunet_KernelTable.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <new>

namespace lunet
{
namespace
{
    Library* theLibrary = nullptr;
}

Library* Library::instance() noexcept
{
    if (theLibrary == nullptr)
        theLibrary = new (std::nothrow) Library();
    return theLibrary;
}

bool Library::initDispatchTable (std::int32_t set) noexcept
{
    switch (set)
    {
        case kernelsGeneric:
            detail::kernelTable = detail::genericKernels();
            break;

        case kernelsAccelerated:
            // Our accelerated kernels need no processor-dispatch start-up of
            // their own; the floating-point modes are set as the set requires.
            prepareAudioThread();
            detail::kernelTable = detail::acceleratedKernels();
            break;

        default:
            return false;
    }

    if (auto* library = instance())
        library->kernelSet = set;
    return true;
}

bool Library::useGenericKernels() noexcept
{
    return initDispatchTable (kernelsGeneric);
}

bool Library::initialise() noexcept
{
    instance();
    if (initDispatchTable (kernelsAccelerated))
        return true;
    return initDispatchTable (kernelsGeneric);
}

void Library::shutdown() noexcept
{
    delete theLibrary;
    theLibrary = nullptr;
}

std::int32_t Library::currentKernelSet() noexcept
{
    return theLibrary != nullptr ? theLibrary->kernelSet : kernelsNone;
}

bool Library::acceleratedInForce() noexcept
{
    return currentKernelSet() != kernelsGeneric;
}

void Library::prepareAudioThread() noexcept
{
    if (! juce::FloatVectorOperations::areDenormalsDisabled())
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (true);
}

bool Library::denormalModesSet() noexcept
{
    return juce::FloatVectorOperations::areDenormalsDisabled();
}
}
