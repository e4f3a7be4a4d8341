-- The game screen: the map widget that the client draws the world in, the
-- console, the health and mana bars, and the keys: the arrows walk,
-- Ctrl+arrows turn, Enter opens the console and says its line. A left
-- click on the map walks the character to the square clicked.

GameScreen = {}

-- Key codes, and the direction each arrow stands for.
local kEnter, kEscape = 5, 1
local kCtrl = 1
local kLeftButton = 1
local arrows = { [14] = 0, [17] = 1, [15] = 2, [16] = 3 }

local barColours = { health = '#c83c32', mana = '#3c64d2' }

function GameScreen.create()
    local screen = g_ui.displayUI('/client/gamescreen')
    GameScreen.screen = screen
    GameScreen.map = screen:getChildById('gameMapPanel')
    GameScreen.bars = { health = screen:getChildById('healthBar'), mana = screen:getChildById('manaBar') }
    for name, bar in pairs(GameScreen.bars) do bar:getChildById('fill'):setBackgroundColor(barColours[name]) end
    Console.attach(screen:getChildById('console'))
    screen.onKeyPress = function(_, keyCode, modifiers) return GameScreen.onKey(keyCode, modifiers) end
    GameScreen.map.onMouseRelease = function(_, mousePos, button) return GameScreen.onMapClick(mousePos, button) end
    screen:hide()
end

function GameScreen.destroy()
    if GameScreen.screen then GameScreen.screen:destroy() end
    GameScreen.screen = nil
end

function GameScreen.show(player)
    Console.clear()
    GameScreen.map:followCreature(player)
    GameScreen.setBar('health', player:getHealth(), player:getMaxHealth())
    GameScreen.setBar('mana', player:getMana(), player:getMaxMana())
    GameScreen.screen:show()
    GameScreen.screen:raise()
    GameScreen.screen:focus()
    GameScreen.map:focus()
end

function GameScreen.hide()
    GameScreen.screen:hide()
end

function GameScreen.setBar(name, value, maximum)
    local bar = GameScreen.bars[name]
    local inner = bar:getWidth() - 2
    local filled = maximum > 0 and math.floor(inner * math.min(value, maximum) / maximum) or 0
    bar:getChildById('fill'):setWidth(filled)
    bar:getChildById('text'):setText(string.format('%d / %d', value, maximum))
end

function GameScreen.onKey(keyCode, modifiers)
    if keyCode == kEnter and modifiers == 0 then
        if Console.isFocused() then
            Console.sayTyped()
            GameScreen.map:focus()
        else
            Console.focus()
        end
        return true
    end
    if keyCode == kEscape and Console.isFocused() then
        GameScreen.map:focus()
        return true
    end
    local direction = arrows[keyCode]
    if direction == nil or Console.isFocused() then return false end
    if modifiers == kCtrl then
        g_game.turn(direction)
    elseif modifiers == 0 then
        g_game.walk(direction, true)
    else
        return false
    end
    return true
end

-- The character walks to the square under the click, along the way the
-- client finds over the squares it knows; the world walks the path it is
-- sent a step at a time.
function GameScreen.onMapClick(mousePos, button)
    local player = g_game.getLocalPlayer()
    if button ~= kLeftButton or not player then return false end
    local destination = GameScreen.map:getPosition(mousePos)
    if not destination then return false end
    player:autoWalk(destination)
    return true
end
