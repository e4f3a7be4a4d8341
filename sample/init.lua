-- The entry script of the sample work directory: it says it is running,
-- then stops the application a moment later.
if g_logger and g_dispatcher and g_app then
    g_logger.info("The sample work directory is running.")
    g_dispatcher.scheduleEvent(function() g_app.exit() end, 100)
else
    -- Until the application is scriptable, the sample only proves that the
    -- program finds its work directory and runs this script.
    print("The sample work directory is running.")
    os.exit(0)
end
