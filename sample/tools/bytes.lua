-- Little-endian byte writing for the generated files: a buffer of parts
-- that becomes one string.

local Bytes = {}
Bytes.__index = Bytes

function Bytes.new()
    return setmetatable({ parts = {}, size = 0 }, Bytes)
end

function Bytes:raw(text)
    self.parts[#self.parts + 1] = text
    self.size = self.size + #text
    return self
end

function Bytes:u8(value)
    return self:raw(string.char(value % 256))
end

function Bytes:u16(value)
    return self:raw(string.char(value % 256, math.floor(value / 256) % 256))
end

function Bytes:u32(value)
    local b = {}
    for i = 1, 4 do
        b[i] = value % 256
        value = math.floor(value / 256)
    end
    return self:raw(string.char(b[1], b[2], b[3], b[4]))
end

-- PNG's numbers are big-endian.
function Bytes:u32be(value)
    local b = {}
    for i = 4, 1, -1 do
        b[i] = value % 256
        value = math.floor(value / 256)
    end
    return self:raw(string.char(b[1], b[2], b[3], b[4]))
end

function Bytes:string(text)
    return self:u16(#text):raw(text)
end

function Bytes:text()
    return table.concat(self.parts)
end

return Bytes
