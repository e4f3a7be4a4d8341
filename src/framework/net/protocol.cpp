#include "protocol.h"

#include "connection.h"
#include "inputmessage.h"
#include "messageframing.h"
#include "neterror.h"
#include "outputmessage.h"

#include <framework/core/logger.h>

#include <random>

Protocol::Protocol() : m_inputMessage(std::make_shared<InputMessage>()), m_framing(std::make_unique<MessageFraming>()) {}

Protocol::~Protocol()
{
    disconnect();
}

std::weak_ptr<Protocol> Protocol::weakSelf()
{
    return static_self_cast<Protocol>();
}

void Protocol::connect(const std::string& host, uint16_t port)
{
    // NOTE: a protocol may connect again after a disconnect.
    m_disconnected = false;
    m_connection = std::make_shared<Connection>();
    m_connection->setErrorCallback([weak = weakSelf()](const std::error_code& error) {
        if (const auto self = weak.lock())
            self->onError(error);
    });
    m_connection->connect(host, port, [weak = weakSelf()] {
        const auto self = weak.lock();
        if (self && !self->m_disconnected)
            self->onConnect();
    });
}

void Protocol::disconnect()
{
    m_disconnected = true;
    if (!m_connection)
        return;
    // Released before it is closed: closing may run callbacks that end here again.
    const ConnectionPtr connection = std::move(m_connection);
    connection->close();
}

bool Protocol::isConnected() const
{
    return m_connection && m_connection->isConnected();
}

bool Protocol::isConnecting() const
{
    return m_connection && m_connection->isConnecting();
}

void Protocol::setXteaKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3)
{
    m_framing->setXteaKey({k0, k1, k2, k3});
}

std::vector<uint32_t> Protocol::getXteaKey() const
{
    const Xtea::Key& key = m_framing->getXteaKey();
    return {key.begin(), key.end()};
}

void Protocol::generateXteaKey()
{
    std::random_device source;
    m_framing->setXteaKey({source(), source(), source(), source()});
}

void Protocol::enableXteaEncryption()
{
    m_framing->enableXtea();
}

void Protocol::enabledSequencedPackets()
{
    m_framing->enableSequenced();
}

void Protocol::enableChecksum()
{
    m_framing->enableChecksum();
}

void Protocol::send(const OutputMessagePtr& message, bool raw)
{
    if (!raw)
        m_framing->frame(*message);
    onSend();
    if (isConnected()) {
        const std::string_view bytes = message->getBuffer();
        m_connection->write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    message->reset();
}

void Protocol::recv()
{
    m_framing->prepareReceive(*m_inputMessage);
    if (m_connection)
        m_connection->read(2, [weak = weakSelf()](const uint8_t* bytes, uint16_t count) {
            if (const auto self = weak.lock())
                self->internalRecvHeader(bytes, count);
        });
}

void Protocol::internalRecvHeader(const uint8_t* bytes, uint16_t count)
{
    const std::optional<uint16_t> size = m_framing->readFrameSize(*m_inputMessage, bytes, count);
    if (!size) {
        refuseFrame();
        return;
    }
    if (m_connection)
        m_connection->read(*size, [weak = weakSelf()](const uint8_t* body, uint16_t bodySize) {
            if (const auto self = weak.lock())
                self->internalRecvData(body, bodySize);
        });
}

void Protocol::internalRecvData(const uint8_t* bytes, uint16_t count)
{
    if (!isConnected()) {
        g_logger.traceError("received data while disconnected");
        return;
    }
    if (!m_framing->readFrameBody(*m_inputMessage, bytes, count)) {
        refuseFrame();
        return;
    }
    onRecv(m_inputMessage);
}

void Protocol::refuseFrame()
{
    onError(NetError::HandlerFailed);
}

void Protocol::onConnect() {}

void Protocol::onRecv(const InputMessagePtr&) {}

void Protocol::onError(const std::error_code&)
{
    disconnect();
}

void Protocol::onSend() {}
