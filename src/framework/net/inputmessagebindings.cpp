// InputMessage: a received message, read field by field. Reads past its end
// raise the message's own error in the script.

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/net/declarations.h>
#include <framework/net/inputmessage.h>

// To read its own bytes, a script takes getReadPos from a new message, calls setBuffer and hands
// that position to setReadPos. Without the last step the reads fail, since the position stands at
// the end.
void registerInputMessageBindings()
{
    g_lua.registerClass<InputMessage>();
    g_lua.bindClassStaticFunction<InputMessage>("create", [] { return std::make_shared<InputMessage>(); });
    // Every byte of the text, zero bytes included.
    g_lua.bindClassMemberFunction<InputMessage>("setBuffer", [](const InputMessagePtr& message, const std::string& bytes) {
        // The lambda receives the pointer itself, so a nil object has to be caught before the call
        // through it.
        if (!message)
            return luabinder::detail::warnNilObject();
        message->setBuffer(bytes);
    });
    // Starts at the header position whatever has been read, so consumed bytes are included.
    g_lua.bindClassMemberFunction<InputMessage>("getBuffer", &InputMessage::getBuffer);
    g_lua.bindClassMemberFunction<InputMessage>("skipBytes", &InputMessage::skipBytes);
    // Positions count from the start of the buffer, header reserve included, not from the first
    // message byte.
    g_lua.bindClassMemberFunction<InputMessage>("getReadPos", &InputMessage::getReadPos);
    g_lua.bindClassMemberFunction<InputMessage>("setReadPos", &InputMessage::setReadPos);
    g_lua.bindClassMemberFunction<InputMessage>("getU8", &InputMessage::getU8);
    g_lua.bindClassMemberFunction<InputMessage>("getU16", &InputMessage::getU16);
    g_lua.bindClassMemberFunction<InputMessage>("getU32", &InputMessage::getU32);
    g_lua.bindClassMemberFunction<InputMessage>("getU64", &InputMessage::getU64);
    g_lua.bindClassMemberFunction<InputMessage>("getString", &InputMessage::getString);
    g_lua.bindClassMemberFunction<InputMessage>("peekU8", &InputMessage::peekU8);
    g_lua.bindClassMemberFunction<InputMessage>("peekU16", &InputMessage::peekU16);
    g_lua.bindClassMemberFunction<InputMessage>("peekU32", &InputMessage::peekU32);
    g_lua.bindClassMemberFunction<InputMessage>("peekU64", &InputMessage::peekU64);
    // Raises an error when no key is set; a size other than the key's only returns false.
    g_lua.bindClassMemberFunction<InputMessage>("decryptRsa", &InputMessage::decryptRsa);
    g_lua.bindClassMemberFunction<InputMessage>("getReadSize", &InputMessage::getReadSize);
    // Falls below zero when skipBytes or setReadPos goes past the end; eof is true then as well.
    g_lua.bindClassMemberFunction<InputMessage>("getUnreadSize", &InputMessage::getUnreadSize);
    g_lua.bindClassMemberFunction<InputMessage>("getMessageSize", &InputMessage::getMessageSize);
    g_lua.bindClassMemberFunction<InputMessage>("eof", &InputMessage::eof);
}
