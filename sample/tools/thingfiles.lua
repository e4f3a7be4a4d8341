-- The thing definitions ("dat") and the sprite file ("spr") of the client
-- version the demo speaks, 1098: attribute codes as that version numbers
-- them, one frame group a type, 16-bit sprite ids, RGB sprites.

local Bytes = dofile('/tools/bytes.lua')

local ThingFiles = {}

local SIDE = 32

-- The attributes a type may carry, by name, with the byte that stands for
-- each in a dat file of this version.
local attributeBytes = {
    ground = 0, onBottom = 2, onTop = 3, stackable = 5, notWalkable = 12, notMoveable = 13, blockProjectile = 14,
    notPathable = 15, pickupable = 17, light = 22, displacement = 25, elevation = 26, minimapColour = 29, fullGround = 31,
}

-- The order in which a type's attributes are written, for stable files.
local attributeOrder = {
    'ground', 'onBottom', 'onTop', 'stackable', 'notWalkable', 'notMoveable', 'blockProjectile', 'notPathable', 'pickupable',
    'light', 'displacement', 'elevation', 'minimapColour', 'fullGround',
}

local function writeAttributes(out, attributes)
    for _, name in ipairs(attributeOrder) do
        local value = attributes[name]
        if value ~= nil then
            out:u8(attributeBytes[name])
            if name == 'ground' or name == 'elevation' or name == 'minimapColour' then
                out:u16(value)
            elseif name == 'light' or name == 'displacement' then
                out:u16(value[1]):u16(value[2])
            end
        end
    end
    out:u8(255)
end

-- A type: its attributes, its size in cells and its frames, a list of
-- pictures in the sprite order of the format (phase, then the y and x
-- patterns), each picture as large as the type.
local function writeType(out, thing, sprites)
    writeAttributes(out, thing.attributes or {})
    local width, height = thing.width or 1, thing.height or 1
    out:u8(width):u8(height)
    if width > 1 or height > 1 then out:u8(math.max(width, height) * SIDE) end
    out:u8(1):u8(thing.patternX or 1):u8(thing.patternY or 1):u8(1):u8(thing.phases or 1)
    assert(#thing.frames == (thing.patternX or 1) * (thing.patternY or 1) * (thing.phases or 1), thing.name)
    for _, frame in ipairs(thing.frames) do
        -- Within a frame the first sprite is the bottom-right cell.
        for h = 0, height - 1 do
            for w = 0, width - 1 do
                local cell = frame:cell(width - 1 - w, height - 1 - h, SIDE)
                if cell:isEmpty() then
                    out:u16(0)
                else
                    sprites[#sprites + 1] = cell
                    out:u16(#sprites)
                end
            end
        end
    end
end

function ThingFiles.dat(signature, items, outfits, effects)
    local out = Bytes.new():u32(signature)
    out:u16(99 + #items):u16(#outfits):u16(#effects):u16(0)
    local sprites = {}
    for _, list in ipairs({ items, outfits, effects }) do
        for _, thing in ipairs(list) do writeType(out, thing, sprites) end
    end
    return out:text(), sprites
end

-- One sprite: the colour key, then runs of transparent and opaque pixels.
local function spriteRecord(canvas)
    local runs = Bytes.new()
    local index, count = 0, SIDE * SIDE
    while index < count do
        local transparent = 0
        while index < count and not canvas:get(index % SIDE, math.floor(index / SIDE)) do
            transparent = transparent + 1
            index = index + 1
        end
        local opaque = {}
        while index < count do
            local colour = canvas:get(index % SIDE, math.floor(index / SIDE))
            if not colour then break end
            opaque[#opaque + 1] = string.char(colour[1], colour[2], colour[3])
            index = index + 1
        end
        -- A trailing transparent run needs no record: what is not written
        -- stays transparent.
        if #opaque > 0 then runs:u16(transparent):u16(#opaque):raw(table.concat(opaque)) end
    end
    return Bytes.new():u8(255):u8(0):u8(255):string(runs:text()):text()
end

function ThingFiles.spr(signature, sprites)
    local records = {}
    for i, sprite in ipairs(sprites) do records[i] = spriteRecord(sprite) end
    local out = Bytes.new():u32(signature):u16(#sprites)
    local offset = 6 + 4 * #sprites
    for _, record in ipairs(records) do
        out:u32(offset)
        offset = offset + #record
    end
    for _, record in ipairs(records) do out:raw(record) end
    return out:text()
end

return ThingFiles
