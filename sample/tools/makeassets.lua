-- Makes the sample's own assets: the thing definitions and the sprites of
-- the demo world, and the interface's font, into the sample's "data"
-- folder. The sample's entry script runs it when the client is started
-- with "--make-assets" ("cd sample && zembra --make-assets"). The files
-- it makes are kept in the repository, and a test checks that they are
-- what a fresh run makes.

local Art = dofile('/tools/art.lua')
local Font = dofile('/tools/font.lua')
local Png = dofile('/tools/png.lua')
local ThingFiles = dofile('/tools/thingfiles.lua')

-- The numbers of the map's things follow the order of this list, from 100
-- on: the demo world's map names them (sample/demoworld/things.lua).
local items = {
    { name = 'grass', patternX = 2, patternY = 2, frames = Art.grass(), attributes = { ground = 150, minimapColour = 55 } },
    { name = 'stone', frames = Art.stone(), attributes = { ground = 100, minimapColour = 129 } },
    {
        name = 'water', phases = 2, frames = Art.water(),
        attributes = { ground = 100, notWalkable = true, notPathable = true, notMoveable = true, minimapColour = 52 },
    },
    { name = 'sand', frames = Art.sand(), attributes = { ground = 180, minimapColour = 207 } },
    {
        name = 'wall', frames = Art.wall(),
        attributes = { onBottom = true, notWalkable = true, notMoveable = true, blockProjectile = true, notPathable = true, minimapColour = 115 },
    },
    {
        name = 'tree', width = 2, height = 2, frames = Art.tree(),
        attributes = { notWalkable = true, notMoveable = true, blockProjectile = true, notPathable = true, minimapColour = 12 },
    },
    { name = 'coins', frames = Art.coins(), attributes = { stackable = true, pickupable = true } },
}
local outfits = { { name = 'wanderer', patternX = 4, phases = 3, frames = Art.figure() } }
local effects = { { name = 'sparkle', phases = 3, frames = Art.sparkle() } }

local workDir = g_resources.getWorkDir()
if workDir:sub(-1) ~= '/' then workDir = workDir .. '/' end

local function write(path, bytes)
    local file = assert(io.open(workDir .. 'data/' .. path, 'wb'))
    file:write(bytes)
    file:close()
    print('wrote data/' .. path .. ' (' .. #bytes .. ' bytes)')
end

local kSignature = 0x5A444D30
local dat, sprites = ThingFiles.dat(kSignature, items, outfits, effects)
write('things/demo.dat', dat)
write('things/demo.spr', ThingFiles.spr(kSignature, sprites))
write('fonts/demo.png', Png.encode(Font.image()))
write('fonts/demo.zbfont', Font.descriptor('demo', 'demo'))
write('images/typing.png', Png.encode(Art.typing()))
