-- The demo's pictures, painted from a few shapes and a repeatable noise:
-- four grounds, a wall, a tree, a pile of coins, one walking figure and a
-- sparkle.

local Canvas = dofile('/tools/canvas.lua')

local Art = {}

local SIDE = 32

local function speckle(canvas, seed, base, colours, count)
    local random = Canvas.noise(seed)
    canvas:fill(base)
    for _ = 1, count do
        canvas:set(random(SIDE), random(SIDE), colours[random(#colours) + 1])
    end
    return canvas
end

-- Four variants that the map tiles by position, so that the field does
-- not repeat one square.
function Art.grass()
    local frames = {}
    for variant = 1, 4 do
        local canvas = speckle(Canvas.new(SIDE, SIDE), 1000 + variant, { 72, 138, 58 }, { { 58, 118, 46 }, { 92, 158, 70 } }, 150)
        local random = Canvas.noise(2000 + variant)
        for _ = 1, 6 do
            local x, y = random(SIDE - 2), random(SIDE - 3) + 2
            canvas:set(x, y, { 112, 178, 84 }):set(x + 1, y - 1, { 112, 178, 84 }):set(x, y - 2, { 112, 178, 84 })
        end
        frames[variant] = canvas
    end
    return frames
end

function Art.stone()
    local canvas = speckle(Canvas.new(SIDE, SIDE), 3001, { 136, 134, 128 }, { { 124, 122, 116 }, { 148, 146, 140 } }, 120)
    local mortar = { 96, 94, 90 }
    canvas:rect(0, 15, SIDE, 1, mortar):rect(0, 31, SIDE, 1, mortar)
    canvas:rect(15, 0, 1, 15, mortar):rect(31, 0, 1, 15, mortar):rect(7, 16, 1, 15, mortar):rect(23, 16, 1, 15, mortar)
    return { canvas }
end

-- Two phases, so that the water ripples.
function Art.water()
    local frames = {}
    for phase = 0, 1 do
        local canvas = speckle(Canvas.new(SIDE, SIDE), 4001, { 42, 92, 172 }, { { 36, 82, 158 }, { 52, 104, 184 } }, 90)
        for row = 0, 3 do
            local y = row * 8 + 3 + phase * 4
            local x0 = (row * 11 + phase * 5) % SIDE
            for i = 0, 6 do canvas:set((x0 + i) % SIDE, y % SIDE, { 118, 160, 222 }) end
            canvas:set((x0 + 7) % SIDE, (y + 1) % SIDE, { 96, 144, 212 })
        end
        frames[phase + 1] = canvas
    end
    return frames
end

function Art.sand()
    return { speckle(Canvas.new(SIDE, SIDE), 5001, { 214, 194, 138 }, { { 192, 170, 114 }, { 232, 216, 168 }, { 176, 154, 104 } }, 170) }
end

function Art.wall()
    local canvas = Canvas.new(SIDE, SIDE):fill({ 104, 96, 88 })
    local random = Canvas.noise(6001)
    for row = 0, 3 do
        local shift = (row % 2) * 8
        for column = -1, 2 do
            local x, y = column * 16 + shift, row * 8
            local brick = Canvas.shade({ 158, 88, 62 }, random(24) - 12)
            canvas:rect(x + 1, y + 1, 15, 7, brick):rect(x + 1, y + 1, 15, 1, Canvas.shade(brick, 28))
        end
    end
    return { canvas }
end

-- Two by two squares: the trunk stands on the tile, the crown leans over
-- the squares north and west of it.
function Art.tree()
    local canvas = Canvas.new(2 * SIDE, 2 * SIDE)
    canvas:rect(42, 40, 8, 22, { 104, 70, 40 }):rect(42, 40, 2, 22, { 128, 90, 54 })
    canvas:ellipse(43, 50, 13, 4, { 40, 70, 34 })
    canvas:ellipse(40, 28, 22, 19, { 34, 96, 40 })
    canvas:ellipse(36, 24, 16, 13, { 50, 122, 50 })
    canvas:ellipse(32, 19, 8, 6, { 76, 150, 66 })
    local random = Canvas.noise(7001)
    for _ = 1, 60 do
        local x, y = 20 + random(40), 12 + random(32)
        if canvas:get(x, y) then canvas:set(x, y, { 28, 84, 34 }) end
    end
    return { canvas }
end

function Art.coins()
    local canvas = Canvas.new(SIDE, SIDE)
    local places = { { 12, 25 }, { 19, 26 }, { 15, 21 }, { 22, 22 }, { 17, 17 } }
    for _, p in ipairs(places) do
        canvas:ellipse(p[1], p[2], 4, 2.5, { 170, 120, 20 })
        canvas:ellipse(p[1], p[2] - 1, 4, 2.5, { 232, 186, 46 })
        canvas:set(p[1] - 1, p[2] - 2, { 255, 236, 140 })
    end
    return { canvas }
end

-- The figure faces north, east, south and west, each standing and in two
-- strides. Pictures run phase by phase, the four directions in each.
local skin, hair, tunic, belt, legs, boots, eye =
    { 236, 196, 160 }, { 96, 62, 30 }, { 58, 88, 182 }, { 120, 80, 36 }, { 74, 56, 44 }, { 40, 30, 26 }, { 20, 20, 30 }

local function figure(direction, phase)
    local canvas = Canvas.new(SIDE, SIDE)
    local side = direction == 1 or direction == 3
    local stride = phase == 0 and 0 or (phase == 1 and 2 or -2)
    -- Legs and boots.
    if side then
        canvas:rect(14 + stride, 23, 3, 6, legs):rect(14 - stride, 23, 3, 6, Canvas.shade(legs, -16))
        canvas:rect(14 + stride, 29, 4, 2, boots):rect(14 - stride, 29, 4, 2, boots)
    else
        canvas:rect(12, 23, 3, 6 - math.max(stride, 0), legs):rect(17, 23, 3, 6 + math.min(stride, 0), legs)
        canvas:rect(12, 29 - math.max(stride, 0), 3, 2, boots):rect(17, 29 + math.min(stride, 0), 3, 2, boots)
    end
    -- Body, belt and arms.
    local bodyX, bodyWidth = side and 12 or 10, side and 8 or 12
    canvas:rect(bodyX, 13, bodyWidth, 11, tunic):rect(bodyX, 13, bodyWidth, 1, Canvas.shade(tunic, 30))
    canvas:rect(bodyX, 21, bodyWidth, 1, belt)
    if side then
        canvas:rect(15 - stride, 14, 3, 8, Canvas.shade(tunic, -24)):rect(15 - stride, 22, 3, 2, skin)
    else
        canvas:rect(8, 14, 2, 8, Canvas.shade(tunic, -24)):rect(22, 14, 2, 8, Canvas.shade(tunic, -24))
        canvas:rect(8, 22, 2, 2, skin):rect(22, 22, 2, 2, skin)
    end
    -- Head: the face shows unless the figure walks away.
    canvas:ellipse(16, 8, 5.5, 5.5, skin)
    if direction == 0 then
        canvas:ellipse(16, 7.5, 5.5, 5.5, hair)
    else
        canvas:ellipse(16, 5, 5.5, 3, hair)
        if direction == 2 then
            canvas:set(14, 9, eye):set(18, 9, eye)
        elseif direction == 1 then
            canvas:set(19, 9, eye):rect(11, 4, 3, 6, hair)
        else
            canvas:set(13, 9, eye):rect(19, 4, 3, 6, hair)
        end
    end
    return canvas
end

function Art.figure()
    local frames = {}
    for phase = 0, 2 do
        for direction = 0, 3 do frames[#frames + 1] = figure(direction, phase) end
    end
    return frames
end

local function star(canvas, cx, cy, reach, colour)
    for i = -reach, reach do
        canvas:set(cx + i, cy, colour):set(cx, cy + i, colour)
    end
    for i = -math.floor(reach / 2), math.floor(reach / 2) do
        canvas:set(cx + i, cy + i, colour):set(cx + i, cy - i, colour)
    end
end

function Art.sparkle()
    local frames = {}
    for phase = 1, 3 do
        local canvas = Canvas.new(SIDE, SIDE)
        star(canvas, 16, 16, phase * 4, { 255, 214, 90 })
        star(canvas, 16, 16, phase * 2, { 255, 250, 210 })
        if phase == 3 then
            star(canvas, 7, 8, 2, { 255, 236, 150 })
            star(canvas, 25, 23, 2, { 255, 236, 150 })
        end
        frames[phase] = canvas
    end
    return frames
end

-- The bubble a typing creature shows, when the game's settings draw it.
function Art.typing()
    local canvas = Canvas.new(16, 14)
    canvas:ellipse(8, 5.5, 7.5, 5.5, { 40, 40, 48 }):ellipse(8, 5.5, 6.5, 4.5, { 250, 250, 244 })
    canvas:rect(4, 10, 3, 2, { 40, 40, 48 }):rect(3, 12, 2, 2, { 40, 40, 48 }):rect(5, 10, 1, 1, { 250, 250, 244 })
    for i = 0, 2 do canvas:set(5 + i * 3, 5, { 40, 40, 48 }) end
    return canvas
end

return Art
