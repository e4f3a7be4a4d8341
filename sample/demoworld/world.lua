-- The demo world's state: the squares of its one floor, built from the map,
-- and the characters in it. Everything a session asks of the world goes
-- through here; nothing of it knows the protocol.

local World = {}
World.__index = World

-- Direction numbers as the protocol counts them, and the step each makes.
World.North, World.East, World.South, World.West = 0, 1, 2, 3
local steps = {
    [0] = { 0, -1 }, [1] = { 1, 0 }, [2] = { 0, 1 }, [3] = { -1, 0 },
    [4] = { 1, -1 }, [5] = { 1, 1 }, [6] = { -1, 1 }, [7] = { -1, -1 },
}

local function key(x, y, z)
    return (z * 65536 + y) * 65536 + x
end

-- A square holds its ground, then the things on it in the order they lie:
-- {thing, count} pairs, the count only for things that have one.
local function squareOf(things, names)
    local square = { items = {}, blocks = false }
    for _, entry in ipairs(names) do
        local name, count = entry, nil
        if type(entry) == 'table' then name, count = entry[1], entry[2] end
        local thing = assert(things[name], name)
        if square.ground then
            square.items[#square.items + 1] = { thing = thing, count = count }
        else
            square.ground = thing
        end
        square.blocks = square.blocks or thing.blocks == true
    end
    return square
end

function World.new(map, things)
    local self = setmetatable({ squares = {}, characters = {}, nextId = 0x10000000, things = things, spawn = map.spawn }, World)
    for row, line in ipairs(map.rows) do
        for column = 1, #line do
            local names = assert(map.legend[line:sub(column, column)], 'no legend for ' .. line:sub(column, column))
            local x, y = map.origin.x + column - 1, map.origin.y + row - 1
            self.squares[key(x, y, map.origin.z)] = squareOf(things, names)
        end
    end
    return self
end

function World:squareAt(position)
    return self.squares[key(position.x, position.y, position.z)]
end

function World:characterAt(position)
    for _, character in pairs(self.characters) do
        local at = character.position
        if at.x == position.x and at.y == position.y and at.z == position.z then return character end
    end
    return nil
end

function World:isWalkable(position)
    local square = self:squareAt(position)
    return square ~= nil and not square.blocks and self:characterAt(position) == nil
end

-- A character enters on the spawn square, or the nearest free one east of it.
function World:enter(name)
    local position = { x = self.spawn.x, y = self.spawn.y, z = self.spawn.z }
    while not self:isWalkable(position) do position.x = position.x + 1 end
    self.nextId = self.nextId + 1
    local character = {
        id = self.nextId, name = name, position = position, direction = World.South, speed = 300,
        health = 150, maxHealth = 150, mana = 55, maxMana = 90, level = 8, experience = 4200,
    }
    self.characters[character.id] = character
    return character
end

function World:leave(character)
    self.characters[character.id] = nil
end

function World.translated(position, direction)
    local step = steps[direction]
    return { x = position.x + step[1], y = position.y + step[2], z = position.z }
end

-- The new position, or nil when the square ahead is taken or blocked. A
-- step faces the character its way whether it is taken or not.
function World:step(character, direction)
    if direction <= World.West then character.direction = direction end
    local target = World.translated(character.position, direction)
    if not self:isWalkable(target) then return nil end
    if direction > World.West then
        -- A diagonal step faces east or west, as the client draws it.
        character.direction = (direction == 4 or direction == 5) and World.East or World.West
    end
    character.position = target
    return target
end

function World:turn(character, direction)
    character.direction = direction
end

return World
