-- The chat console of the game screen: the newest lines of talk and notices
-- above a text edit that says a line when Enter is pressed in it.

Console = {}

local kMaxLines = 7
local kTalkColour, kNoticeColour = '#f0d878', '#e6e2d6'

function Console.attach(panel)
    Console.panel = panel
    Console.lines = panel:getChildById('consoleLines')
    Console.edit = panel:getChildById('consoleEdit')
end

function Console.clear()
    Console.lines:destroyChildren()
    Console.edit:setText('')
end

-- Each line is logged as well, for whoever runs the sample without a
-- screen to read it from.
function Console.addLine(text, colour)
    local line = g_ui.createWidget('ConsoleLine', Console.lines)
    line:setColor(colour or kNoticeColour)
    line:setText(text)
    while Console.lines:getChildCount() > kMaxLines do Console.lines:getFirstChild():destroy() end
    g_logger.info('Console: ' .. text)
end

function Console.addTalk(name, text)
    Console.addLine(name .. ': ' .. text, kTalkColour)
end

-- Whether the edit takes the keys: focused, and every widget above it too.
function Console.isFocused()
    return Console.edit:isActive()
end

-- A widget's focus is its place among its siblings: the keys reach the
-- edit once the console panel is focused in the game screen too.
function Console.focus()
    Console.panel:focus()
    Console.edit:focus()
end

-- Says what the edit holds; true when there was a line to say.
function Console.sayTyped()
    local text = Console.edit:getText()
    Console.edit:setText('')
    if text == '' then return false end
    g_game.talk(text)
    return true
end
