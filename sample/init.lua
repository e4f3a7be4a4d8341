-- The entry script of the sample work directory: it says it is running,
-- then stops the application a moment later.
g_logger.info("The sample work directory is running.")
g_dispatcher.scheduleEvent(function() g_app.exit() end, 100)
