untrusted comment: verify with s.pub
RWTUxslq/NJbJW1h06vtg4CLRbK21fqRMhkdoySSnUX3Q0l+/CcZcJ3Kn+/1fLjiGYchCPcSBrpBg0OXsZx7iETgE4cZVb68Nw0=
abc  file
