-- One client's connection to the demo world: it reads the login, enters
-- the character, describes the map, and then answers the game's messages
-- one by one. Input it cannot read, or an opcode it does not know, is
-- logged and ends the connection, with the reason sent when the client can
-- still read it.

local Wire = dofile('/demoworld/wire.lua')
local World = dofile('/demoworld/world.lua')

local Session = {}
Session.__index = Session

-- What the login must carry besides the credentials.
local kLoginOpcode = 0x0A
local kVersion = 1098
-- The most a said line may hold, as the client's own limit.
local kMaxTalkLength = 255

-- The first line of an error, without the place a Lua error names or the
-- words a native call's error begins with.
local function describeError(problem)
    local text = tostring(problem):match('^[^\n]*')
    return (text:gsub('^[^:]*:%d+: ', ''):gsub('^C%+%+ call failed: ', ''))
end

function Session.new(demoWorld, connection)
    local self = setmetatable({ demoWorld = demoWorld, world = demoWorld.world, known = {}, firstMessage = true }, Session)
    self.address = iptostring(connection:getIp())
    local protocol = Protocol.create()
    self.protocol = protocol
    protocol:setConnection(connection)
    protocol:enableChecksum()
    protocol.onRecv = function(_, message) self:receive(message) end
    protocol.onError = function(_, text) self:lost(text) end
    protocol:recv()
    return self
end

function Session:log(text)
    g_logger.info('[demo world] ' .. text)
end

function Session:warn(text)
    g_logger.warning('[demo world] ' .. text)
end

-- Every message of a session goes out alone; the first one opens with the
-- count of the bytes that follow, which the client checks.
function Session:send(write)
    local out = OutputMessage.create()
    write(out)
    if self.firstMessage then
        self.firstMessage = false
        local body = out:getBuffer()
        out:setBuffer(string.char(#body % 256, math.floor(#body / 256)) .. body)
    end
    self.protocol:send(out)
end

function Session:close()
    if self.closed then return end
    self.closed = true
    self:stopPath()
    if self.character then
        self.world:leave(self.character)
        self:log(self.character.name .. ' left the world.')
    end
    self.protocol:disconnect()
    self.demoWorld.forget(self)
end

-- Refuses what the client sent: the reason reaches the client as a login
-- error when the connection is enciphered already, the log in any case.
function Session:refuse(reason, shown)
    self:warn('closing the connection from ' .. self.address .. ': ' .. reason)
    if self.enciphered then self:send(function(out) Wire.loginError(out, shown or reason) end) end
    self:close()
end

function Session:lost(text)
    if not self.closed then
        self:log('the connection from ' .. self.address .. ' ended: ' .. text)
        self:close()
    end
end

function Session:receive(message)
    local handled, problem = pcall(function()
        if self.character then
            self:readGameMessages(message)
        else
            self:readLogin(message)
        end
    end)
    if not handled then
        self:refuse('malformed message (' .. describeError(problem) .. ')', 'The demo world could not read what the client sent.')
        return
    end
    if not self.closed then self.protocol:recv() end
end

-- The login: its version fields in the clear, then one RSA block with the
-- XTEA key and the credentials.
function Session:readLogin(message)
    if message:getU8() ~= kLoginOpcode then
        self:refuse('no login message')
        return
    end
    message:getU16() -- the client's operating system
    local protocolVersion = message:getU16()
    local clientVersion = message:getU32()
    message:getU16() -- the content revision of its assets
    message:getU8()
    local blockSize = g_crypt.rsaGetSize()
    if message:getUnreadSize() ~= blockSize then
        self:refuse('a login block of ' .. message:getUnreadSize() .. ' bytes, not ' .. blockSize)
        return
    end
    if not message:decryptRsa(blockSize) then
        self:refuse('a login block that the world\'s key does not open')
        return
    end
    local key = { message:getU32(), message:getU32(), message:getU32(), message:getU32() }
    self.protocol:setXteaKey(key[1], key[2], key[3], key[4])
    self.protocol:enableXteaEncryption()
    self.enciphered = true
    message:getU8()
    local account = message:getString()
    local characterName = message:getString()
    local password = message:getString()

    if protocolVersion ~= kVersion or clientVersion ~= kVersion then
        self:refuse('client version ' .. clientVersion .. ', protocol ' .. protocolVersion, 'The demo world speaks version 10.98 only.')
        return
    end
    local entry = self.demoWorld.accounts[account]
    if not entry or entry.password ~= password then
        self:refuse('a wrong account or password for "' .. account .. '"', 'The account or the password is not correct.')
        return
    end
    if characterName ~= '' and characterName ~= entry.character then
        self:refuse('a character not of the account', 'The character ' .. characterName .. ' does not belong to this account.')
        return
    end
    self:enter(entry.character)
end

function Session:enter(name)
    local character = self.world:enter(name)
    self.character = character
    self:log(name .. ' entered the world at ' .. character.position.x .. ', ' .. character.position.y .. ', ' .. character.position.z .. '.')
    self:send(function(out)
        Wire.loginAnswer(out, character)
        Wire.enterGame(out)
        Wire.mapDescription(out, self.world, self, character.position)
    end)
    self:send(function(out) Wire.playerStats(out, character) end)
    self:send(function(out)
        Wire.textMessage(out, Wire.NoticeMode, 'Welcome to the demo world. Walk with the arrow keys; Enter opens the chat.')
    end)
end

-- The client's messages, each an opcode and its fields.
local handlers = {}

handlers[0x14] = function(self) -- logout
    self:close()
end

handlers[0x1D] = function(self) -- ping
    self:send(Wire.pingBack)
end

handlers[0x1E] = function() end -- the client's answer to a ping

handlers[0x64] = function(self, message) -- a path of steps
    local directions = {}
    local codes = { [1] = 1, [2] = 4, [3] = 0, [4] = 7, [5] = 3, [6] = 6, [7] = 2, [8] = 5 }
    for i = 1, message:getU8() do directions[i] = codes[message:getU8()] end
    self:walkPath(directions)
end

local stepOpcodes = { [0x65] = 0, [0x66] = 1, [0x67] = 2, [0x68] = 3, [0x6A] = 4, [0x6B] = 5, [0x6C] = 6, [0x6D] = 7 }
for opcode, direction in pairs(stepOpcodes) do
    handlers[opcode] = function(self)
        self:stopPath()
        self:step(direction)
    end
end

handlers[0x69] = function(self) -- stop
    self:stopPath()
end

for opcode, direction in pairs({ [0x6F] = 0, [0x70] = 1, [0x71] = 2, [0x72] = 3 }) do
    handlers[opcode] = function(self)
        self.world:turn(self.character, direction)
        self:send(function(out) Wire.creatureTurn(out, self.character) end)
    end
end

handlers[0x96] = function(self, message) -- talk
    local mode = message:getU8()
    if mode == 5 or mode == 15 or mode == 48 then
        message:getString()
    elseif mode == 6 or mode == 7 or mode == 8 or mode == 13 then
        message:getU16()
    end
    local text = message:getString()
    if text == '' or #text > kMaxTalkLength then return end
    if mode < 1 or mode > 3 then
        self:log('no one hears ' .. self.character.name .. ' in talk mode ' .. mode .. '.')
        return
    end
    self:send(function(out) Wire.talk(out, self.character, mode, text) end)
end

handlers[0xA0] = function(_, message) -- fight, chase, safe-fight and PvP modes
    for _ = 1, 4 do message:getU8() end
end

function Session:readGameMessages(message)
    while not self.closed and message:getUnreadSize() > 0 do
        local opcode = message:getU8()
        local handler = handlers[opcode]
        if not handler then
            self:refuse(string.format('unknown opcode 0x%02X', opcode), 'The demo world does not know what the client asked for.')
            return
        end
        handler(self, message)
    end
end

-- A step: the character and its view move, or the client hears that it
-- stays.
function Session:step(direction)
    local character = self.character
    local from = character.position
    local to = self.world:step(character, direction)
    if not to then
        self:send(function(out) Wire.cancelWalk(out, character.direction) end)
        return false
    end
    self:send(function(out)
        Wire.creatureMove(out, character, to)
        -- A diagonal step brings a row and a column into view.
        if to.y < from.y then Wire.mapSlice(out, self.world, self, World.North, { x = from.x, y = to.y, z = to.z }) end
        if to.y > from.y then Wire.mapSlice(out, self.world, self, World.South, { x = from.x, y = to.y, z = to.z }) end
        if to.x > from.x then Wire.mapSlice(out, self.world, self, World.East, to) end
        if to.x < from.x then Wire.mapSlice(out, self.world, self, World.West, to) end
    end)
    return true
end

-- A path is walked a step each interval of the character's pace over
-- grass; a refused step or any new walk ends it.
function Session:walkPath(directions)
    self:stopPath()
    local index = 0
    -- The dispatcher holds a script's function weakly: the session keeps it.
    self.pathStep = function()
        index = index + 1
        if self.closed or not directions[index] or not self:step(directions[index]) then
            self:stopPath()
            return
        end
        self.pathEvent = g_dispatcher.scheduleEvent(self.pathStep, math.floor(150 * 1000 / self.character.speed))
    end
    self.pathStep()
end

function Session:stopPath()
    if self.pathEvent then self.pathEvent:cancel() end
    self.pathEvent, self.pathStep = nil, nil
end

return Session
