// Drives the InputMessage readers from arbitrary bytes: the first byte says
// how many of the following bytes choose the reads, the rest is the message.

#include <framework/core/exception.h>
#include <framework/net/inputmessage.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void readOne(InputMessage& message, uint8_t choice)
{
    switch (choice % 14) {
    case 0: message.getU8(); break;
    case 1: message.getU16(); break;
    case 2: message.getU32(); break;
    case 3: message.getU64(); break;
    case 4: message.peekU8(); break;
    case 5: message.peekU16(); break;
    case 6: message.peekU32(); break;
    case 7: message.peekU64(); break;
    case 8: message.getString(); break;
    case 9: message.getDouble(); break;
    case 10: message.peekBytes(choice); break;
    case 11: message.skipBytes(choice); break;
    case 12: message.setReadPos(static_cast<uint16_t>(message.getHeaderReserve() + choice)); break;
    case 13:
        (void)message.getBuffer();
        (void)message.eof();
        (void)message.getUnreadSize();
        break;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t choices = std::min<size_t>(data[0], size - 1);
    const std::string_view body(reinterpret_cast<const char*>(data) + 1 + choices, size - 1 - choices);

    static InputMessage message;
    message.setBuffer(body);
    message.setReadPos(message.getHeaderReserve());
    for (size_t i = 0; i < choices; ++i) {
        try {
            readOne(message, data[1 + i]);
        } catch (const stdext::exception&) {
            // A read past the end is refused; the next one is tried all the same.
        }
    }
    return 0;
}
