-- A picture to paint pixel art on: RGBA pixels, a few shapes, and a
-- repeatable source of noise so that every run paints the same pixels.

local Canvas = {}
Canvas.__index = Canvas

-- A colour is {r, g, b}; nil or a missing pixel is transparent.
function Canvas.new(width, height)
    return setmetatable({ width = width, height = height, pixels = {} }, Canvas)
end

function Canvas:set(x, y, colour)
    if x >= 0 and y >= 0 and x < self.width and y < self.height then self.pixels[y * self.width + x + 1] = colour end
    return self
end

function Canvas:get(x, y)
    if x < 0 or y < 0 or x >= self.width or y >= self.height then return nil end
    return self.pixels[y * self.width + x + 1]
end

function Canvas:fill(colour)
    return self:rect(0, 0, self.width, self.height, colour)
end

function Canvas:rect(x, y, width, height, colour)
    for py = y, y + height - 1 do
        for px = x, x + width - 1 do self:set(px, py, colour) end
    end
    return self
end

-- Every pixel whose centre lies within the ellipse around (cx, cy).
function Canvas:ellipse(cx, cy, rx, ry, colour)
    for py = math.floor(cy - ry), math.ceil(cy + ry) do
        for px = math.floor(cx - rx), math.ceil(cx + rx) do
            local dx, dy = (px + 0.5 - cx) / rx, (py + 0.5 - cy) / ry
            if dx * dx + dy * dy <= 1 then self:set(px, py, colour) end
        end
    end
    return self
end

-- Rows of characters, each looked up in the palette; a character the
-- palette lacks leaves the pixel as it was.
function Canvas:stamp(x, y, rows, palette)
    for row, line in ipairs(rows) do
        for column = 1, #line do
            local colour = palette[line:sub(column, column)]
            if colour then self:set(x + column - 1, y + row - 1, colour) end
        end
    end
    return self
end

-- A copy of the square cell (cx, cy) of the given side: the sprite files
-- hold 32 x 32 pictures, larger things several of them.
function Canvas:cell(cx, cy, side)
    local part = Canvas.new(side, side)
    for y = 0, side - 1 do
        for x = 0, side - 1 do part:set(x, y, self:get(cx * side + x, cy * side + y)) end
    end
    return part
end

function Canvas:isEmpty()
    return next(self.pixels) == nil
end

-- A linear congruential generator: the same seed gives the same numbers
-- on every machine, which keeps the generated files stable.
function Canvas.noise(seed)
    local state = seed
    return function(limit)
        state = (state * 1103515245 + 12345) % 2147483648
        return math.floor(state / 65536) % limit
    end
end

function Canvas.shade(colour, amount)
    local function channel(value) return math.max(0, math.min(255, value + amount)) end
    return { channel(colour[1]), channel(colour[2]), channel(colour[3]) }
end

return Canvas
