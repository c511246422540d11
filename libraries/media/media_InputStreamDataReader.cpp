#include <media/media_InputStreamDataReader.h>

namespace media
{
InputStreamDataReader::~InputStreamDataReader()
{
    close();
}

int32_t InputStreamDataReader::init (const DataReaderParams* params)
{
    if (params == nullptr || ! (params->isTypeOf ("InputStreamReaderParams") || params->isTypeOf ("DataReaderParams")))
        return nullPointer;
    const auto* own = dynamic_cast<const InputStreamReaderParams*> (params);
    if (own == nullptr || own->stream == nullptr)
        return nullPointer;
    close();
    stream = own->stream;
    ownsStream = own->ownsStream;
    return ok;
}

int32_t InputStreamDataReader::close()
{
    if (ownsStream)
        delete stream;
    stream = nullptr;
    ownsStream = false;
    return ok;
}

int32_t InputStreamDataReader::reset()
{
    if (stream == nullptr)
        return nullPointer;
    return stream->setPosition (0) ? ok : failed;
}

int32_t InputStreamDataReader::getData (void* destination, int32_t& size)
{
    if (stream == nullptr || destination == nullptr)
    {
        size = 0;
        return nullPointer;
    }
    const int32_t wanted = juce::jmax (0, size);
    const auto startedAt = stream->getPosition();
    const auto length = stream->getTotalLength();
    const int read = wanted > 0 ? stream->read (destination, wanted) : 0;
    size = juce::jmax (0, read);
    if (size < wanted && length >= 0 && startedAt >= length)
        return endOfStream;
    return ok;
}

int32_t InputStreamDataReader::movePosition (int64_t bytes)
{
    if (stream == nullptr)
        return nullPointer;
    const auto target = stream->getPosition() + bytes;
    if (target < 0 || ! stream->setPosition (target))
        return failed;
    return ok;
}

int32_t InputStreamDataReader::cacheData (void* destination, int32_t& size, int64_t howFar)
{
    if (stream == nullptr || destination == nullptr)
    {
        size = 0;
        return nullPointer;
    }
    const auto back = stream->getPosition();
    if (movePosition (howFar) != ok)
    {
        size = 0;
        return failed;
    }
    const auto status = getData (destination, size);
    if (! stream->setPosition (back))
        return failed;
    return status;
}

int32_t InputStreamDataReader::setPositionInBytes (int64_t position)
{
    if (stream == nullptr)
        return nullPointer;
    return movePosition (position - stream->getPosition());
}

int32_t InputStreamDataReader::setPosition (double fraction)
{
    if (stream == nullptr)
        return nullPointer;
    const auto target = (int64_t) ((double) getSize() * fraction);
    if (target < 0 || ! stream->setPosition (target))
        return failed;
    return ok;
}

int64_t InputStreamDataReader::getPosition() const
{
    return stream != nullptr ? stream->getPosition() : 0;
}

int64_t InputStreamDataReader::getSize() const
{
    return stream != nullptr ? juce::jmax ((juce::int64) 0, stream->getTotalLength()) : 0;
}
} // namespace media
