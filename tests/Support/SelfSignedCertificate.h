/*
 * Makes a P-256 key and an X.509 certificate signed with that same key, and leaves both on disk as
 * PEM files. The constructor does all the work in order: fill in the fields, add the extensions,
 * sign, write. A step that fails its check throws std::runtime_error, and afterwards the object
 * holds just the two paths.
 */
#pragma once
// A throw-away certificate and key for HTTPS tests, made fresh in a folder of the test: a
// self-signed certificate for 127.0.0.1 and localhost, valid for a day. Trusting its file as
// an extra authority lets a client verify the test server.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace Testing
{

// The folder must exist beforehand, as fopen does not create it. The files stay on disk when the
// object goes.
struct SelfSignedCertificate
{
    std::filesystem::path certFile;
    std::filesystem::path keyFile;

    // Writes cert.pem and key.pem into `folder`.
    explicit SelfSignedCertificate(const std::filesystem::path& folder,
                                   const std::string& commonName = "127.0.0.1")
        : certFile(folder / "cert.pem"), keyFile(folder / "key.pem")
    {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        if (!key || !cert)
            throw std::runtime_error("cannot make a test key");
        // The field counts from zero: 2 means version 3, which extensions require.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Starting a minute in the past tolerates a slightly late clock.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        // These names are fixed, so another commonName changes the subject but not the hosts
        // listed here.
        Extend(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        Extend(cert, NID_basic_constraints, "critical,CA:TRUE");
        // The signature covers everything set above, so any new field or extension must be added
        // before this call.
        if (X509_sign(cert, key, EVP_sha256()) == 0)
            throw std::runtime_error("cannot sign the test certificate");
        Write(certFile, [&](FILE* f) { return PEM_write_X509(f, cert); });
        Write(keyFile,
              [&](FILE* f) { return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr); });
        X509_free(cert);
        EVP_PKEY_free(key);
    }

private:
    static void Extend(X509* cert, int nid, const char* value)
    {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        if (!extension)
            throw std::runtime_error("cannot make a certificate extension");
        // X509_add_ext stores a copy, which leaves the original to be freed here.
        X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
    }
    template <class WriteFn> static void Write(const std::filesystem::path& path, WriteFn write)
    {
        FILE* file = std::fopen(path.c_str(), "w");
        if (!file || write(file) != 1)
            throw std::runtime_error("cannot write " + path.string());
        std::fclose(file);
    }
};

} // namespace Testing
