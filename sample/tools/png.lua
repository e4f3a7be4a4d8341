-- A PNG writer for RGBA pictures: one IDAT chunk of stored (uncompressed)
-- deflate blocks, so that it needs nothing but this file.

local bit = require('bit')
local Bytes = dofile('/tools/bytes.lua')

local crcTable = {}
for n = 0, 255 do
    local c = n
    for _ = 1, 8 do
        if bit.band(c, 1) ~= 0 then c = bit.bxor(0xEDB88320, bit.rshift(c, 1)) else c = bit.rshift(c, 1) end
    end
    crcTable[n] = c
end

local function crc32(text)
    local c = 0xFFFFFFFF
    for i = 1, #text do
        c = bit.bxor(crcTable[bit.band(bit.bxor(c, text:byte(i)), 0xFF)], bit.rshift(c, 8))
    end
    c = bit.bxor(c, 0xFFFFFFFF)
    return c < 0 and c + 4294967296 or c
end

local function adler32(text)
    local a, b = 1, 0
    for i = 1, #text do
        a = (a + text:byte(i)) % 65521
        b = (b + a) % 65521
    end
    return b * 65536 + a
end

local function chunk(out, kind, data)
    out:u32be(#data):raw(kind):raw(data):u32be(crc32(kind .. data))
end

-- A zlib stream of stored blocks of at most 65535 bytes each.
local function stored(data)
    local out = Bytes.new():raw(string.char(0x78, 0x01))
    local position = 1
    repeat
        local piece = data:sub(position, position + 65534)
        position = position + #piece
        local last = position > #data and 1 or 0
        out:u8(last):u16(#piece):u16(65535 - #piece):raw(piece)
    until position > #data
    return out:u32be(adler32(data)):text()
end

local function encode(canvas)
    local rows = {}
    for y = 0, canvas.height - 1 do
        local row = { string.char(0) }
        for x = 0, canvas.width - 1 do
            local colour = canvas:get(x, y)
            row[#row + 1] = colour and string.char(colour[1], colour[2], colour[3], 255) or string.char(0, 0, 0, 0)
        end
        rows[#rows + 1] = table.concat(row)
    end
    local out = Bytes.new():raw('\137PNG\r\n\26\n')
    local header = Bytes.new():u32be(canvas.width):u32be(canvas.height):u8(8):u8(6):u8(0):u8(0):u8(0):text()
    chunk(out, 'IHDR', header)
    chunk(out, 'IDAT', stored(table.concat(rows)))
    chunk(out, 'IEND', '')
    return out:text()
end

return { encode = encode }
