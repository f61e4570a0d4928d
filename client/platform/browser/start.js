// Appended to the client's module: start it as soon as the module is evaluated.
MarvoltClient().catch(function (e) { console.error('the client failed to start:', e); });
