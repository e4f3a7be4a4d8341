-- A module's script runs in the module's own sandbox: init and terminate
-- are its globals, not the application's.

function init()
  local module = g_modules.getCurrentModule()
  g_logger.info(string.format("%s %s: hello from the sample's module.", module:getName(), module:getVersion()))
end

function terminate()
  g_logger.info("greeter: goodbye.")
end
