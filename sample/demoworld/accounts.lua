-- The demo world's accounts, each with the one character it plays. They
-- are the demo's own and open nothing but this world on this machine.

return {
    demo = { password = 'demo', character = 'Aldric' },
}
