-- The demo world's side of the game protocol, version 10.98 with the
-- features the world announces (demoworld.lua): the messages it sends,
-- written field by field into output messages, and the map's squares
-- described as the client reads them. The client's readers and writers are
-- its own; this file follows the protocol, not their code.

local Wire = {}

-- The client's aware window around its centre: 8 squares west, 6 north,
-- 9 east and 7 south, on the surface floors 7 up to 0.
Wire.left, Wire.top, Wire.right, Wire.bottom = 8, 6, 9, 7
Wire.width, Wire.height = Wire.left + Wire.right + 1, Wire.top + Wire.bottom + 1
local kSeaFloor = 7

-- Server message mode bytes of this version.
Wire.SayMode = 1
Wire.NoticeMode = 18

local kEndOfTile = 0xFF00
local kMaxSkip = 255

function Wire.position(out, p)
    out:addU16(p.x)
    out:addU16(p.y)
    out:addU8(p.z)
end

-- Health as a percentage, as every creature description carries it.
local function healthPercent(character)
    return math.floor(character.health * 100 / character.maxHealth + 0.5)
end

-- A character the session has not described yet comes whole; once known,
-- by its id.
local function creature(out, character, session)
    if session.known[character.id] then
        out:addU16(0x62)
        out:addU32(character.id)
    else
        out:addU16(0x61)
        out:addU32(0)
        out:addU32(character.id)
        out:addU8(0) -- a player
        out:addString(character.name)
        session.known[character.id] = true
    end
    out:addU8(healthPercent(character))
    out:addU8(character.direction)
    -- Outfit: look type and its four colours.
    out:addU8(session.world.things.outfit)
    for _ = 1, 4 do out:addU8(0) end
    out:addU8(0) -- light intensity
    out:addU8(215) -- light colour
    out:addU16(character.speed)
    out:addU8(0) -- skull
    out:addU8(0) -- shield
    out:addU8(0) -- passable: 0 blocks
end

-- The things of a square in the order the client stacks them: ground,
-- what lies under walkers, the walkers, then the rest.
local function square(out, world, session, position, square)
    out:addU16(square.ground.id)
    for _, item in ipairs(square.items) do
        if item.thing.blocks then out:addU16(item.thing.id) end
    end
    local character = world:characterAt(position)
    if character then creature(out, character, session) end
    for _, item in ipairs(square.items) do
        if not item.thing.blocks then
            out:addU16(item.thing.id)
            if item.thing.stackable then out:addU8(item.count or 1) end
        end
    end
end

-- The squares of a window, floor after floor, each floor column by column:
-- a square's things end with a word whose low byte counts the empty squares
-- that follow; a count never passes 255 and carries on from floor to floor.
local function area(out, world, session, floors)
    local open, empties = false, 0
    local function finish()
        if open then out:addU16(kEndOfTile + empties) end
    end
    for _, floor in ipairs(floors) do
        for nx = 0, floor.width - 1 do
            for ny = 0, floor.height - 1 do
                local position = { x = floor.x + nx + floor.offset, y = floor.y + ny + floor.offset, z = floor.z }
                local found = world:squareAt(position)
                if found then
                    finish()
                    square(out, world, session, position, found)
                    open, empties = true, 0
                elseif not open or empties == kMaxSkip then
                    -- This empty square is read as a square of no things.
                    finish()
                    open, empties = true, 0
                else
                    empties = empties + 1
                end
            end
        end
    end
    finish()
end

-- The floors a window around (x, y, z) covers, each with its perspective
-- offset: from a surface floor every floor above, down to 0.
local function floorsAround(x, y, z, width, height)
    assert(z <= kSeaFloor, 'the demo world has no underground')
    local floors = {}
    for nz = kSeaFloor, 0, -1 do
        floors[#floors + 1] = { x = x, y = y, z = nz, width = width, height = height, offset = z - nz }
    end
    return floors
end

function Wire.mapDescription(out, world, session, centre)
    out:addU8(0x64)
    Wire.position(out, centre)
    area(out, world, session, floorsAround(centre.x - Wire.left, centre.y - Wire.top, centre.z, Wire.width, Wire.height))
end

-- The row or column that comes into view when the centre moves one square
-- to `centre`; the client moves its own centre the same way.
local slices = {
    [0] = { opcode = 0x65, x = -Wire.left, y = -Wire.top, width = Wire.width, height = 1 },
    [1] = { opcode = 0x66, x = Wire.right, y = -Wire.top, width = 1, height = Wire.height },
    [2] = { opcode = 0x67, x = -Wire.left, y = Wire.bottom, width = Wire.width, height = 1 },
    [3] = { opcode = 0x68, x = -Wire.left, y = -Wire.top, width = 1, height = Wire.height },
}

function Wire.mapSlice(out, world, session, direction, centre)
    local slice = slices[direction]
    out:addU8(slice.opcode)
    area(out, world, session, floorsAround(centre.x + slice.x, centre.y + slice.y, centre.z, slice.width, slice.height))
end

function Wire.loginAnswer(out, character)
    out:addU8(0x17)
    out:addU32(character.id)
    out:addU16(50) -- server beat, milliseconds
    out:addU8(0) -- no bug reports
    out:addU8(0)
    out:addU8(0)
end

function Wire.enterGame(out)
    out:addU8(0x0F)
end

function Wire.loginError(out, text)
    out:addU8(0x14)
    out:addString(text)
end

function Wire.pingBack(out)
    out:addU8(0x1E)
end

-- A creature already on the map, named by its id, moves to a square.
function Wire.creatureMove(out, character, to)
    out:addU8(0x6D)
    out:addU16(0xFFFF)
    out:addU32(character.id)
    Wire.position(out, to)
end

function Wire.cancelWalk(out, direction)
    out:addU8(0xB5)
    out:addU8(direction)
end

-- A turn: the creature's data anew, in its short form of id and facing.
function Wire.creatureTurn(out, character)
    out:addU8(0x8B)
    out:addU32(character.id)
    out:addU8(0)
    out:addU16(0x63)
    out:addU32(character.id)
    out:addU8(character.direction)
    out:addU8(0)
end

function Wire.talk(out, character, mode, text)
    out:addU8(0xAA)
    out:addString(character.name)
    out:addU8(mode)
    Wire.position(out, character.position)
    out:addString(text)
end

function Wire.textMessage(out, mode, text)
    out:addU8(0xB4)
    out:addU8(mode)
    out:addString(text)
end

function Wire.playerStats(out, character)
    out:addU8(0xA0)
    out:addU16(character.health)
    out:addU16(character.maxHealth)
    out:addU16(40000) -- free capacity, in hundredths
    out:addU32(character.experience)
    out:addU8(character.level)
    out:addU8(30) -- level percent
    out:addU16(character.mana)
    out:addU16(character.maxMana)
    out:addU8(3) -- magic level
    out:addU8(50) -- its percent
    out:addU16(0) -- experience boost time
    out:addU8(0) -- may buy one
end

return Wire
