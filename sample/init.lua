-- The entry script of the sample work directory: it keeps its settings in
-- the user's data folder, loads its one module, says it is running, saves a
-- screenshot of what the window showed in its first second (for whoever runs
-- it without a screen to look at), and then stops the application.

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
g_modules.ensureModuleLoaded("greeter")

g_logger.info("The sample work directory is running.")
g_logger.info(string.format("Run %d, settings in %s", runs, g_resources.getWriteDir()))
-- The first count of frames comes a second after the main loop started.
-- Should the window never show a frame (a desktop that keeps it minimized),
-- the sample still stops ten seconds after the main loop started.
sample = { stop = function() g_app.exit() end, screenshot = "first-second.png" }
g_app.onFps = function(fps)
    if sample.saved then return end
    sample.saved = true
    g_logger.info(string.format("The window showed %d frames in its first second.", fps))
    g_app.doScreenshot(sample.screenshot)
    g_logger.info("Screenshot of the first second: " .. g_resources.getWriteDir() .. sample.screenshot)
    -- The screenshot is written while the window goes on drawing.
    g_dispatcher.scheduleEvent(sample.stop, 1000)
end
-- Native code holds a script function only weakly: the script keeps its own
-- reference until the event has run.
g_app.onRun = function() g_dispatcher.scheduleEvent(sample.stop, 10000) end
