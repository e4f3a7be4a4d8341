-- What the demo world knows of the things its map is made of: their
-- numbers in the sample's thing definitions (sample/tools/makeassets.lua
-- makes them in this order), which of them block a walker, and which carry
-- a count.

return {
    grass = { id = 100 },
    stone = { id = 101 },
    water = { id = 102, blocks = true },
    sand = { id = 103 },
    wall = { id = 104, blocks = true },
    tree = { id = 105, blocks = true },
    coins = { id = 106, stackable = true },
    -- The look of every character.
    outfit = 1,
}
