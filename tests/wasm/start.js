RuntimeProbe().catch(function (e) { console.error('the probe failed to start:', e); });
