-- The demo world: a small game world that the sample serves itself, on
-- 127.0.0.1 and a port the system picks, so that the client has somewhere
-- to log in. It speaks one version of the game protocol; a client asks it
-- where it listens, which version it speaks and which key enciphers the
-- login (DemoWorld.address, DemoWorld.profile, DemoWorld.publicKey).

local Session = dofile('/demoworld/session.lua')
local World = dofile('/demoworld/world.lua')

DemoWorld = {
    -- The client version, the protocol version and the game features that
    -- the world's messages are laid out for.
    profile = { clientVersion = 1098, protocolVersion = 1098, features = { 1, 2, 24, 50, 61, 62, 63, 64, 65 } },
    host = '127.0.0.1',
}

local key = dofile('/demoworld/demokey.lua')

function DemoWorld.start()
    DemoWorld.accounts = dofile('/demoworld/accounts.lua')
    DemoWorld.world = World.new(dofile('/demoworld/map.lua'), dofile('/demoworld/things.lua'))
    DemoWorld.sessions = {}
    -- The process has one key: the world's private part sits beside the
    -- public part that the client enciphers with.
    g_crypt.rsaSetPublicKey(key.modulus, key.exponent)
    g_crypt.rsaSetPrivateKey(key.prime1, key.prime2, key.privateExponent)
    local server = Server.create(0, DemoWorld.host)
    if not server then
        g_logger.error('The demo world could not open its port.')
        return
    end
    DemoWorld.server = server
    DemoWorld.port = server:getPort()
    function server:onAccept(connection, text, value)
        if value ~= 0 then
            if server:isOpen() then g_logger.warning('[demo world] a connection failed: ' .. text) end
            return
        end
        DemoWorld.sessions[Session.new(DemoWorld, connection)] = true
        self:acceptNext()
    end
    server:acceptNext()
    g_logger.info(string.format('The demo world listens on %s:%d.', DemoWorld.host, DemoWorld.port))
end

function DemoWorld.stop()
    for session in pairs(DemoWorld.sessions or {}) do session:close() end
    if DemoWorld.server and DemoWorld.server:isOpen() then DemoWorld.server:close() end
    DemoWorld.server, DemoWorld.port = nil, nil
end

function DemoWorld.forget(session)
    DemoWorld.sessions[session] = nil
end

function DemoWorld.address()
    return DemoWorld.host, DemoWorld.port
end

function DemoWorld.publicKey()
    return key.modulus, key.exponent
end
