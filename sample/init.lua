-- The entry script of the sample work directory: it keeps its settings in
-- the user's data folder, starts the demo world that the sample serves on
-- this machine and the client's login window, and waits for the player.
-- Started with "--autoplay" (the run command does so without a display) it
-- plays by itself instead: it logs in, walks a few steps, says a line,
-- saves a screenshot of the game screen and stops the application.

-- "--make-assets" makes the sample's asset files anew (tools/makeassets.lua).
if g_app.getStartupOptions():find('--make-assets', 1, true) then
    dofile('/tools/makeassets.lua')
    g_app.exit()
    return
end

g_resources.setupUserWriteDir("sample/")
g_configs.loadSettings("/settings.zbml")
local settings = g_configs.getSettings()
local runs = (tonumber(settings:getValue("runs")) or 0) + 1
settings:setValue("runs", tostring(runs))

g_modules.discoverModules()
g_modules.ensureModuleLoaded("demoworld")
g_modules.ensureModuleLoaded("client")

-- A small HTML page with a style sheet, in the window's top right corner.
dofile('/modules/htmlpage/htmlpage.lua')
HtmlPage.show()

g_logger.info("The sample work directory is running.")
g_logger.info(string.format("Run %d, settings in %s", runs, g_resources.getWriteDir()))

sample = { stop = function() g_app.exit() end, screenshot = "game-screen.png" }

if not g_app.getStartupOptions():find('--autoplay', 1, true) then
    g_logger.info("The login window is open: log in with the account demo and the password demo.")
    -- A screenshot of what the window showed in its first second, whose
    -- count of frames comes a second after the main loop started.
    g_app.onFps = function()
        if sample.firstSecondSaved then return end
        sample.firstSecondSaved = true
        g_app.doScreenshot("first-second.png")
        g_logger.info("Screenshot of the first second: " .. g_resources.getWriteDir() .. "first-second.png")
    end
    return
end

dofile('/autoplay.lua')
