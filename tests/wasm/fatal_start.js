FatalPage().catch(function (e) { console.error('the page failed to start:', e); });
