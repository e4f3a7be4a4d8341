#include "server.h"

#include "connection.h"
#include "connectionacceptor.h"
#include "neterror.h"

#include <framework/core/logger.h>

#include <asio/error.hpp>
#include <asio/ip/address_v4.hpp>

#include <string>

Server::Server(uint16_t port, std::string_view address) : m_acceptor(std::make_unique<ConnectionAcceptor>())
{
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address_v4(std::string(address.empty() ? kDefaultAddress : address)), port);
    asio::ip::tcp::acceptor& acceptor = m_acceptor->acceptor;
    acceptor.open(endpoint.protocol());
    acceptor.set_option(asio::socket_base::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
}

Server::~Server() = default;

ServerPtr Server::create(int port, std::string_view address)
{
    try {
        if (port < 0 || port > UINT16_MAX)
            throw std::system_error(std::make_error_code(std::errc::invalid_argument), fmt::format("port {}", port));
        return std::make_shared<Server>(static_cast<uint16_t>(port), address);
    } catch (const std::exception& e) {
        g_logger.error("Failed to initialize server: {}", e.what());
        return nullptr;
    }
}

uint16_t Server::getPort() const
{
    std::error_code error;
    const asio::ip::tcp::endpoint endpoint = m_acceptor->acceptor.local_endpoint(error);
    return error ? 0 : endpoint.port();
}

void Server::acceptNext()
{
    const auto connection = std::make_shared<Connection>();
    connection->accept(
        *m_acceptor, [self = static_self_cast<Server>(), connection](const std::error_code& error) { self->onAccept(connection, error); });
}

void Server::onAccept(const ConnectionPtr& connection, const std::error_code& error)
{
    // Scripts have always been given the platform's own value for it.
    const std::error_code reported = error == asio::error::operation_aborted ? make_error_code(NetError::OperationAborted) : error;
    callLuaField("onAccept", connection, reported.message(), reported.value());
}

void Server::close()
{
    m_open = false;
    m_acceptor->acceptor.cancel();
    m_acceptor->acceptor.close();
}
