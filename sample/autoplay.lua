-- The sample playing by itself, for a run without anyone at the screen:
-- it logs in to the demo world, walks a short path, says a line, saves a
-- screenshot of the game screen ("game-screen.png" in the write directory)
-- and stops the application. Each step waits for the world's answer a few
-- seconds at most, so that the run stays short whatever happens.

Autoplay = {
    path = { 1, 1, 2 }, -- east, east, south
    line = 'Hello from the sample!',
    patience = 3000,
}

-- Waits for an answer: `next` runs when it comes (Autoplay.answered) or
-- when patience runs out. The dispatcher holds the script's functions
-- weakly, so they are kept here.
function Autoplay.await(what, next)
    Autoplay.awaited, Autoplay.next = what, next
    Autoplay.timeout = function()
        g_logger.warning('Autoplay: no answer to ' .. what .. '.')
        Autoplay.answered(what)
    end
    Autoplay.timer = g_dispatcher.scheduleEvent(Autoplay.timeout, Autoplay.patience)
end

function Autoplay.answered(what)
    if Autoplay.awaited ~= what then return end
    Autoplay.timer:cancel()
    local next = Autoplay.next
    Autoplay.awaited, Autoplay.next = nil, nil
    next()
end

function Autoplay.later(milliseconds, action)
    Autoplay.action = action
    Autoplay.event = g_dispatcher.scheduleEvent(action, milliseconds)
end

function Autoplay.walk(index)
    if index > #Autoplay.path then
        Autoplay.await('the line', function() Autoplay.later(500, Autoplay.finish) end)
        g_game.talk(Autoplay.line)
        return
    end
    Autoplay.await('the step', function() Autoplay.walk(index + 1) end)
    -- While the last step still goes on, the client takes this one after it.
    g_game.walk(Autoplay.path[index], true)
end

-- The application stops once the screenshot's file is there: the next frame
-- drawn is read into it, however long that frame takes, and the write then
-- under way is finished before the application ends. The file of an earlier
-- run goes first, so that only this run's file ends the wait.
function Autoplay.finish()
    local file = g_resources.getWriteDir() .. sample.screenshot
    g_platform.removeFile(file)
    g_app.doScreenshot(sample.screenshot)
    g_logger.info('Screenshot of the game screen: ' .. file)
    Autoplay.stopOnceWritten(file)
end

function Autoplay.stopOnceWritten(file)
    if g_platform.fileExists(file) then
        sample.stop()
        return
    end
    Autoplay.later(100, function() Autoplay.stopOnceWritten(file) end)
end

Client.onPlayerMoved = function() Autoplay.answered('the step') end
local addTalk = Console.addTalk
function Console.addTalk(name, text)
    addTalk(name, text)
    if text == Autoplay.line then Autoplay.answered('the line') end
end
local startGame = g_game.onGameStart
function g_game.onGameStart()
    startGame()
    -- The game screen shows a few frames before the first step.
    Autoplay.later(500, function() Autoplay.walk(1) end)
end

-- Should anything hang, the run still ends.
Autoplay.deadline = function()
    g_logger.error('Autoplay: the run did not finish in time.')
    sample.stop()
end
g_dispatcher.scheduleEvent(Autoplay.deadline, 30000)

Login.account:setText('demo')
Login.password:setText('demo')
Login.enter()
